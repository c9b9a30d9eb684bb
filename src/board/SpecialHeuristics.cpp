#include "board/SpecialHeuristics.h"

const char* GetSpecialHeuristicName(uint32_t bit)
{
    switch (bit) {
    case 0x1: return "SH_AREKINGSNEAR";
    case 0x2: return "SH_SWEEPINGWHITEROOK";
    case 0x4: return "SH_KEEPKINGONTHEEDGE";
    case 0x8: return "SH_ONECOLORPLAYPOSSIBLE";
    case 0x10: return "SH_ZUGZWANGTRIANGLES";
    case 0x20: return "SH_DONTLEAVEMAINDIAGONAL";
    case 0x40: return "SH_KEEPKINGWITHINEXTEDGE";
    case 0x80: return "SH_DONTLETFIGUREUNBLOCK";
    case 0x200: return "SH_FINDFORCEDMATE";
    case 0x400: return "SH_DONTRECEDEBLACKKING";
    case 0x800: return "SH_DONTLETPROMOTEDQUEENMOVE";
    case 0x1000: return "SH_KEYLINE";
    case 0x2000: return "SH_KEYDIAGONAL";
    case 0x4000: return "SH_SAVEQUEEN/ROOK";
    case 0x8000: return "SH_DONTLOSEANYFIGURES";
    case 0x10000: return "SH_DONTLETBLACKQUEENCHECKTWICE";
    case 0x20000: return "SH_USEBLOCKBLACKPAWNSLEVEL";
    case 0x40000: return "SH_KEYSQUARE";
    case 0x80000: return "SH_ASSERTBLACKKINGSURROUNDED";
    case 0x100000: return "SH_SINGLEQUEENMATE";
    case 0x200000: return "SH_3MOVESTOMATE";
    case 0x400000: return "SH_KEYWHITEFIGURE";
    case 0x800000: return "SH_CAPTUREKNIGHT";
    case 0x1000000: return "SH_SKIPWORSTWHITEMOVES";
    case 0x2000000: return "SH_DONTLETPROMOTEDFIGUREMOVE";
    case 0x4000000: return "SH_KEEPKINGNEARCORNER";
    case 0x8000000: return "SH_SEASNAKE";
    case 0x40000000: return "SH_REDUCTIONTOGLOBREGPOS";
    case 0x80000000: return "SH_ZUGZWANG";
    default: return "...";
    }
}
