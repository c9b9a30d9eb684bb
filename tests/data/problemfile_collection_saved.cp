UTF-8
/* A collection with every part the reader takes. */


3 s#2 StopOn4Sol UsePredefinedSettings
//@SortIndications: e4
{
	Description: Selfmate
	FEN: 4k3/1P6/8/8/8/8/8/4K3
	Answer:  b7-b8N
}

5 
{
	FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR
   Moves:     e2-e4 d7-d5 e4:d5 e7-e5 d5:e6 Ng8-f6 Ng1-f3 c7-c6 Bf1-c4 Bf8-e7 0-0
}

6  AllSolutions
//#TAGS
//#game
{
	FEN: 4k3/8/8/8/8/8/8/4K3
}

12 #2 NoMirror MirrorOnly StopOnDual StopOn3Sol UseMainVariantAsSortIndications GUICHECK 3 GUICHECKBESTDEFENCE 3 THREADS 4^2 SAFEMODE RequiresSyzygy AllSolutionsRequiresSyzygy HybridBruteForce BruteForce Requires kqk Requires krk NoGlobReg GlobRegMB 256 SchedulerLevels 2 LichessLevels 3 StopRelaxHeuristicsOnFirstSolution AllSolutionsRequires kbbk SH_KEEPKINGONTHEEDGE (de) SH_SEASNAKE OFF
//#TAGS
//#ideal mate
//#Łódź – zadanie
//!VARIANTS
//!{Main variant} Qd1-h5 Ke8-d8 Qh5-e8[mate, the only one]
//!{Side line} Qd1-d7 Ke8-f8
//!ENDVARIANTS
//@SortIndications: 1.Qd1-h5; 2.Qh5-e8++; ~2.Qh5-f7
{
	Description: Source: "Problemist" 1900 {II} – Łódź
	FEN: 4k3/6p1/8/8/8/4P3/5P2/3QK3
	Answer:  Qd1-h5,  Qd1-d7
}

20 #3 AllSolutions StopOn4Sol UsePredefinedSettings
{
	FEN: r3k2r/p7/8/8/8/8/6P1/R3K2R
	Answer:  0-0-0,  Ra1:a7,  g2-g4
}
