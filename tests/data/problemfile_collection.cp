UTF-8
//!default #3 AllSolutions
//!default #3 allsolutions
/* A collection with every part the reader takes. */

12 #2 NoMirror MirrorOnly StopOnDual StopOn3Sol UseMainVariantAsSortIndications GUICHECKBESTDEFENCE GUICHECK 3
   THREADS 4^2 SAFEMODE REQUIRESSYZYGY ALLSOLUTIONSREQUIRESSYZYGY HYBRIDBRUTEFORCE BRUTEFORCE
   REQUIRES kqk ONLYIFAVAIL krk ALLSOLUTIONSREQUIRES kbbk NOGLOBREG GLOBREGMB 256 SCHEDULERLEVELS 2
   LICHESSLEVELS 3 STOPRELAXHEURISTICSONFIRSTSOLUTION SH_KEEPKINGONTHEEDGE (d e) SH_SEASNAKE OFF
//#TAGS
//#ideal mate
//#Łódź – zadanie
//!VARIANTS
//!{Wariant główny} Qd1-h5 Ke8-d8 Qh5-e8x[mate, the only one]
//!{Side line} Qd1-d7+ Ke8-f8
//!ENDVARIANTS
//@SortIndications: 1.Qd1-h5; 2.Qh5-e8++; ~2.Qh5-f7*
{
    Desc:   Source: "Problemist" 1900 {II} – Łódź   
    White: Ke1, Qd1, Pf2, e3
    BL: Ke8,g7
    A: Qd1-h5, Qd1:d7
}

20 #3 StopOn4Sol
{
  FEN: r3k2r/p7/8/8/8/8/6P1/R3K2R
  SOLUTION: 0-0-0 , Ra1-a7, g2-g4
}

3 s#2 USEPREDEFINEDSETTINGS
//@SortIndications: e4
{
  D: Selfmate
  W: Ke1, Pb7
  B: Ke8
  ANSWER: b7-b8N
}

5
{
  W: Ke1
  B: Ke8
  MOVES: e2-e4 d7-d5 e4:d5 e7-e5 d5-e6 Ng8-f6 Ng1-f3 c7-c6 Bf1-c4 Bf8-e7 0-0
}

6 AllSolutions
//#TAGS
//#game
{
  FEN: 4k3/8/8/8/8/8/8/4K3
}
