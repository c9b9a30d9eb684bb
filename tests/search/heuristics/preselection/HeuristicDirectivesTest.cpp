#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "platform/MessageBox.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/heuristics/preselection/HeuristicDirectives.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "board/makers/HeurParams.h"

namespace {

// A root on a problem, with the mask and HeurParams set together.
struct TDirectiveFixture {
    TSearchRoot position;
    TSearchProblem problem;
    TChessboard& root = position.Root();

    explicit TDirectiveFixture(const char* fen = "7k/8/8/3p4/8/8/8/K6R w - - 0 1") : position(fen, 21)
    {
        root.m_pProblem = &problem;
        root.m_passState = PASS_HEURISTICS;
    }
    void SetMask(uint32_t mask)
    {
        root.m_specialHeuristics = mask;
        root.m_heurParams = ComputeHeurParams(root);
    }
    TBoardSolveFields& Fields() { return root.m_pContext->Fields(); }
    std::vector<int> Guarded()
    {
        const TGuardedFigureList& list = Fields().m_guardedFigures;
        return std::vector<int>(list.m_currentSquares, list.m_currentSquares + list.m_nCount);
    }
    bool HeurParamsCurrent() { return root.m_heurParams == ComputeHeurParams(root); }
};

// Catches what would be shown to the user.
class TMessageCatcher {
public:
    TMessageCatcher()
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, unsigned) {
            m_texts.push_back(text);
            return platform::IDOK;
        });
    }
    ~TMessageCatcher() { platform::SetMessageBoxHandler({}); }
    std::vector<std::string> m_texts;
};

std::string ParseError(const char* text)
{
    try {
        ParseSetOfSquares(text);
    } catch (const ChessException& e) {
        return e.Message();
    }
    return "";
}

} // namespace

TEST(ParseSetOfSquares, AcceptsSeparatedSquaresAndRefusesTheRest)
{
    const TSquareSet set = ParseSetOfSquares(" a1, b2,\tC3\n\xA0h8 A1");
    ASSERT_EQ(set.m_nCount, 4);
    EXPECT_EQ(std::vector<int>(set.m_squares, set.m_squares + 4), (std::vector<int>{0, 9, 18, 63}));
    EXPECT_EQ(ParseSetOfSquares("").m_nCount, 0);

    for (const char* bad : {"a1,", "a1 ", "a1;b2", "a", "ab", "i1", "a9", "11"})
        EXPECT_EQ(ParseError(bad), std::string("Error in ParseSetOfSquares: ") + bad) << bad;
}

TEST(HeuristicOptions, OffClearsAndTheLastConfinementSwitchWins)
{
    TDirectiveFixture f;
    f.SetMask(SH_ZUGZWANG | SH_KEEPKINGWITHINEXTEDGE);
    ApplyHeuristicOptions(f.root, {{SH_ZUGZWANG, "off"}, {SH_KEEPKINGONTHEEDGE, "strict"}, {SH_ASSERTBLACKKINGSURROUNDED, ""}},
                          false);
    EXPECT_EQ(f.root.m_specialHeuristics, SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_TRUE(f.HeurParamsCurrent());

    // No options: the node is not touched, HeurParams not recomputed.
    f.root.m_heurParams = 12345;
    ApplyHeuristicOptions(f.root, {}, false);
    EXPECT_EQ(f.root.m_heurParams, 12345u);
}

TEST(HeuristicOptions, GuardedSquaresAreMirroredAndKeptOffTheFinalPass)
{
    TDirectiveFixture f;
    ApplyHeuristicOptions(f.root, {{SH_DONTLETFIGUREUNBLOCK, "h1,d5"}}, true);
    EXPECT_TRUE(f.root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(f.Guarded(), (std::vector<int>{0, 36})); // a1, e5
    EXPECT_EQ(f.root.m_dontLetFigureUnblockSquares[1], 36);
    EXPECT_TRUE(f.HeurParamsCurrent());

    TDirectiveFixture plain;
    ApplyHeuristicOptions(plain.root, {{SH_DONTLETFIGUREUNBLOCK, ""}}, false);
    EXPECT_TRUE(plain.root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_TRUE(plain.Guarded().empty());

    // On the pass without heuristics the bit is set but the list stays.
    TDirectiveFixture last;
    last.root.m_passState = PASS_FINAL;
    ApplyHeuristicOptions(last.root, {{SH_DONTLETFIGUREUNBLOCK, "d5"}}, false);
    EXPECT_TRUE(last.root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_TRUE(last.Guarded().empty());
}

TEST(HeuristicOptions, AFaultyOrTooLongSquareListIsAnErrorAndTheListIsUntouched)
{
    TDirectiveFixture f;
    EXPECT_THROW(ApplyHeuristicOptions(f.root, {{SH_DONTLETFIGUREUNBLOCK, "a1;b2"}}, false), ChessException);
    // Nine squares do not fit the eight slots of the guarded-figure list.
    EXPECT_THROW(ApplyHeuristicOptions(f.root, {{SH_DONTLETFIGUREUNBLOCK, "a1,b1,c1,d1,e1,f1,g1,h1,a2"}}, false),
                 ChessException);
    EXPECT_TRUE(f.Guarded().empty());
    // Options before the faulty one stay applied.
    TDirectiveFixture g;
    EXPECT_THROW(ApplyHeuristicOptions(g.root, {{SH_KEEPKINGONTHEEDGE, "x"}, {SH_DONTLETFIGUREUNBLOCK, "z9"}}, false),
                 ChessException);
    EXPECT_TRUE(g.root.m_specialHeuristics & SH_KEEPKINGONTHEEDGE);
}

TEST(HeuristicDirectives, EachDirectiveSetsItsSwitchesAndFields)
{
    struct TCase {
        const char* directive;
        uint32_t before, after;
    };
    const TCase cases[] = {
        {"AssertBKS", SH_KEEPKINGONTHEEDGE | SH_ZUGZWANG, SH_ASSERTBLACKKINGSURROUNDED | SH_ZUGZWANG},
        {"ExtEdge", SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE},
        {"ExtEdge(x)", SH_ZUGZWANG, SH_ZUGZWANG},
        {"DontLetKingMove", SH_KEEPKINGWITHINEXTEDGE, SH_KEEPKINGONTHEEDGE},
        {"DontLetPromotedQueenMove NO", SH_DONTLETPROMOTEDQUEENMOVE | SH_SEASNAKE, SH_SEASNAKE},
        {"DontLetPromotedQueenMove", 0, SH_DONTLETPROMOTEDQUEENMOVE},
        {"dontletkingmove", 0, 0},
    };
    for (const TCase& c : cases) {
        TDirectiveFixture f;
        f.SetMask(c.before);
        ApplyHeuristicDirective(f.root, c.directive);
        EXPECT_EQ(f.root.m_specialHeuristics, c.after) << c.directive;
    }

    TDirectiveFixture strict;
    ApplyHeuristicDirective(strict.root, "AssertBKS(STRICT)");
    EXPECT_EQ(strict.Fields().m_bStrictSurround, 1);
    ApplyHeuristicDirective(strict.root, "AssertBKS");
    EXPECT_EQ(strict.Fields().m_bStrictSurround, 0);
    strict.Fields().m_bKeepKingOnTheEdgeStrict = 0;
    ApplyHeuristicDirective(strict.root, "DontLetKingMove");
    EXPECT_EQ(strict.Fields().m_bKeepKingOnTheEdgeStrict, 1);
    ApplyHeuristicDirective(strict.root, "SAFEMODE");
    EXPECT_EQ(strict.problem.m_bSafeMode, 1);
}

TEST(HeuristicDirectives, DepthBoundInMovesOrPlies)
{
    struct TCase {
        const char* directive;
        int16_t depth;
    };
    for (const TCase& c : {TCase {"LFQMDepth(#4)", 7}, TCase {"LFQMDepth(#3)", 5}, TCase {"LFQMDepth(12)", 12},
                           TCase {"LFQMDepth(#)", -1}, TCase {"LFQMDepth(0)", -1}, TCase {"LFQMDepth(#4", 99}}) {
        TDirectiveFixture f;
        f.problem.m_shShortMateDepth = 99;
        ApplyHeuristicDirective(f.root, c.directive);
        EXPECT_EQ(f.problem.m_shShortMateDepth, c.depth) << c.directive;
    }
}

TEST(HeuristicDirectives, GuardedSquaresPutBlackPawnsFirstAndReportBadSquares)
{
    // Black pawn on d5, rook h1 (white) and a black knight on e7.
    const char* fen = "7k/4n3/8/3p4/8/8/8/K6R w - - 0 1";
    for (const char* directive : {"DLFU(h1,d5,e7)", "DLFU(h1 d5,,e7)", "DLFU(h1,d5,d5,e7)"}) {
        TDirectiveFixture f(fen);
        ApplyHeuristicDirective(f.root, directive);
        EXPECT_EQ(f.Guarded().front(), 35) << directive; // the pawn on d5 first
        EXPECT_EQ(f.Guarded().size(), 3u) << directive;
    }
    struct TCase {
        const char* directive;
        const char* message;
    };
    for (const TCase& c : {TCase {"DLFU(h9)", "Invalid square description at index 1: h9"},
                           TCase {"DLFU(h)", "Invalid square description at index 1: h"},
                           TCase {"DLFU(z1)", "Invalid square"}}) {
        TDirectiveFixture f(fen);
        try {
            ApplyHeuristicDirective(f.root, c.directive);
            ADD_FAILURE() << c.directive;
        } catch (const ChessException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(HeuristicDirectives, OnlyAnExactlyMatchingPositionTakesItsRowInByteOrder)
{
    TMessageCatcher messages;
    TDirectiveFixture known("4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4Bb1 w - - 0 1");
    known.SetMask(SH_KEEPKINGONTHEEDGE);
    ApplyPredefinedAdditionalHeuristics(known.root);
    EXPECT_EQ(known.root.m_specialHeuristics, SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_EQ(known.Fields().m_bStrictSurround, 1);
    EXPECT_EQ(known.problem.m_shShortMateDepth, 5);
    // The depth reaches the search: the first forced-mate run takes the
    // group that reads it.
    EXPECT_EQ(ChooseFirstFFMVariant(known.root, TFFMLog::Off).m_depth, TFFMDepthGroup::Unlimited);

    // One man moved: no row.
    TDirectiveFixture other("4n3/4K3/3BpNp1/1R1bP3/pPPk1pr1/2R3pQ/2PPr2n/q4B1b w - - 0 1");
    other.SetMask(SH_KEEPKINGONTHEEDGE);
    ApplyPredefinedAdditionalHeuristics(other.root);
    EXPECT_EQ(other.root.m_specialHeuristics, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(other.problem.m_shShortMateDepth, -1);
    EXPECT_NE(ChooseFirstFFMVariant(other.root, TFFMLog::Off).m_depth, TFFMDepthGroup::Unlimited);
    EXPECT_TRUE(messages.m_texts.empty());
}
