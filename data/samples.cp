UTF-8
/* Sample direct mates from #2 to #5, each with its only key as the answer. */

1 #2
{
    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4
    ANSWER: d2-d4
}

2 #2
{
    FEN: 5R2/1N3p2/3pk3/6PR/3Q4/B3K3/8/8
    ANSWER: Qd4-g4
}

3 #2
{
    FEN: 8/5R2/2K1P3/4k3/8/b1PPpp1B/5p2/8
    ANSWER: Kc6-d7
}

4 #2
{
    FEN: n7/2r5/1r4R1/4n3/2R1Q1P1/3P1pK1/4N3/7k
    ANSWER: Qe4-b7
}

5 #3
{
    FEN: 1r5k/4NP1b/7K/8/6R1/8/8/8
    ANSWER: Rg4-g8
}

6 #3
{
    FEN: 2K4N/3PP1k1/5N2/6n1/8/8/8/8
    ANSWER: e7-e8N
}

7 #3
{
    FEN: 2k5/2N5/1PKP4/2P5/8/8/8/8
    ANSWER: Nc7-e6
}

8 #4
{
    FEN: 5r2/5R2/P7/K7/1p6/1Q6/8/k7
    ANSWER: Ka5:b4
}

9 #4
{
    FEN: 8/1K6/B7/1n2B3/8/4k1p1/6Q1/8
    ANSWER: Kb7-a8
}

10 #4
{
    FEN: 8/8/5pp1/6k1/6p1/6K1/8/7Q
    ANSWER: Qh1-a8
}

11 #5
{
    FEN: 1B6/2R5/8/8/8/7k/8/7K
    ANSWER: Rc7-c5
}

12 #5
{
    FEN: 4k3/8/8/2K5/8/8/R7/7B
    ANSWER: Ra2-a7
}

