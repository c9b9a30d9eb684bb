// The heuristics dialog's fields read back into the problem: the king and
// figure groups, the edge relaxation, the guarded and key figures, the sea
// snake, the zugzwang moves, the forced mate and the quicker-mate depth.

#include "ui/dialogs/HeuristicsDialogSupport.h"

namespace ui {

bool THeuristicsDialog::StoreKingGroups()
{
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // The edge group.
    if (IsOn(1030) && IsOn(1031))
        return Refuse(Lang("Konflikt heurystyk: wybierz tylko jedną z 'Nie wypuszczaj czarnego króla poza poszerzoną krawędź' "
                           "i '(Nie pozwól czarnemu królowi) ruszać się, chyba że wraca na krawędź'",
                           "Conflict of heuristics: select only one of 'Don't let black king out of ext.edge' and "
                           "'(Don't let black king) move unless back to the edge'",
                           "Конфлікт евристик: виберіть лише одну з 'Не випускати чорного короля за розширений край' і "
                           "'(Не дозволяти чорному королю) рухатися, якщо не повертається на край'"));
    if (IsOn(1010) && IsOn(1020))
        return Refuse(Lang("Konflikt heurystyk (\"Nie pozwól czarnemu królowi ruszać się\" i \"Nie wypuszczaj czarnego "
                           "króla poza krawędź i/lub poszerzoną krawędź\") ",
                           "Conflict of heuristics (\"Don't let black king move\" and \"Don't let black king out of the "
                           "edge and/or ext.edge\") ",
                           "Конфлікт евристик (\"Не дозволяти чорному королю рухатися\" і \"Не випускати чорного короля "
                           "за край та/або розширений край\") "));
    if (!IsOn(1010) && IsOn(1015))
        return Refuse(Lang("Heurystyka 'Nie pozwól czarnemu królowi ruszać się' jest wyłączona, a 'allow exc' "
                           "włączone.\nWymaga to poprawienia.",
                           "Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires "
                           "correction.",
                           "Евристика 'Не дозволяти чорному королю рухатися' вимкнена, а 'allow exc' увімкнено.\n"
                           "Це потребує виправлення."));
    // Corner.
    st.m_bEdgeInclCorner = IsOn(1025) ? 1 : 0;
    SetSwitch(SH_KEEPKINGNEARCORNER, IsOn(1041));
    if (IsOn(1041)) {
        const int v = FieldNumber(LeftTrimmed(Text(1042).substr(0, 7)));
        const int max = IsOn(1043) ? 5 : 2;
        if (v < 1 || v > max)
            return Refuse(Lang("Niepoprawna maksymalna odległość od narożnika w parametrze heurystyki 'Keep king near "
                               "corner'",
                               "Invalid maximum distance from corner in the parameter of heuristics 'Keep king near "
                               "corner'",
                               "Недійсна максимальна відстань від кута в параметрі евристики 'Keep king near corner'"));
        st.m_nKingNearCornerParam = static_cast<int8_t>(IsOn(1043) ? v : -v);
    }
    // Edge, ext. edge, surrounded king.
    if (IsOn(1010) || IsOn(1020)) {
        mask |= SH_KEEPKINGONTHEEDGE;
        st.m_bKeepKingOnTheEdgeStrict = IsOn(1010) ? 1 : 0;
        st.m_bKeepKingAlmostStrict = IsOn(1010) && IsOn(1015) ? 1 : 0;
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE);
        st.m_bKeepKingOnTheEdgeStrict = 0;
        st.m_bKeepKingAlmostStrict = 0;
    }
    SetSwitch(SH_KEEPKINGWITHINEXTEDGE, IsOn(1030) || IsOn(1031));
    st.m_bExtEdgeMoveUnlessOnEdge = IsOn(1031) ? 1 : 0;
    SetSwitch(SH_ASSERTBLACKKINGSURROUNDED, IsOn(1046) || IsOn(1040));
    st.m_bStrictSurround = IsOn(1046) ? 1 : 0;
    return true;
}

bool THeuristicsDialog::StoreEdgeRelaxation()
{
    TSolveState& st = SolveStateOf(m_root);
    // The dynamic relaxation of the edge rules.
    st.m_bRelaxExtEdgeOnly = IsOn(1445) ? 1 : 0;
    st.m_bSkipDeferCheck = IsOn(1450) ? 1 : 0;
    st.m_bAutoRelaxHeuristics = IsOn(1452) ? 1 : 0;
    st.m_bRelaxOnAdvancedPawn = IsOn(1407) ? 1 : 0;
    {
        const std::string typed = LeftTrimmed(Text(1420).substr(0, 7));
        st.m_nRelaxOnCaptures = static_cast<uint8_t>(FieldNumber(typed));
        if (st.m_nRelaxOnCaptures == 0 && typed != "0")
            return Refuse(Lang("Niepoprawna liczba figur do zbicia dla rozluźnienia heurystyk krawędzi",
                               "Invalid number of figures to capture for relaxation of edge heuristics",
                               "Недійсна кількість фігур для взяття для розслаблення евристик краю"));
        if (st.m_nRelaxOnCaptures != 0)
            st.m_bRelaxCountPawns = IsOn(1416) ? 1 : 0;
    }
    {
        const std::string typed = LeftTrimmed(Text(1440).substr(0, 7));
        st.m_shDeferCheckMoves = static_cast<int16_t>(static_cast<uint16_t>(FieldNumber(typed)));
        if (st.m_shDeferCheckMoves == 0 && typed != "0")
            return Refuse(Lang("Niepoprawna liczba ruchów do odroczenia", "Invalid number of moves to defer",
                               "Недійсна кількість ходів для відкладення"));
        if (st.m_shDeferCheckMoves != 0 && st.m_nRelaxOnCaptures == 0 && !st.m_bRelaxOnAdvancedPawn)
            return Refuse("Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.");
    }
    return true;
}

bool THeuristicsDialog::StoreFigureGroups()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // Kings near, recede, save queen/rook, figures.
    SetSwitch(SH_AREKINGSNEAR, IsOn(1050));
    SetSwitch(SH_DONTRECEDEBLACKKING, IsOn(1060));
    SetSwitch(SH_SAVEQUEENROOK, IsOn(1070));
    if (IsOn(1082) && IsOn(1084))
        return Refuse("Only one of additional options of Don't lose any figures (incl. pawns + incl.promotable pawns) "
                      "can be selected.");
    if (IsOn(1080) || IsOn(1082) || IsOn(1084)) {
        mask |= SH_DONTLOSEANYFIGURES;
        st.m_nDontLoseFiguresPawns = IsOn(1082) ? 1 : IsOn(1084) ? 2 : 0;
    } else {
        mask &= ~static_cast<uint32_t>(SH_DONTLOSEANYFIGURES);
        st.m_nDontLoseFiguresPawns = 0;
    }
    // Main diagonal.
    SetSwitch(SH_DONTLEAVEMAINDIAGONAL, IsOn(1090));
    {
        const uint8_t s = ParseHeuristicPieceField(Text(1091), "Black figure not let leave main diagonal", true, tell);
        if (s == 254)
            return false;
        if (s < 64 && (!IsBlackPiece(m_root.m_squares[s]) || !IsOnLongDiagonal(s)))
            return Refuse(Lang("Niepoprawne pole (Black figure not let leave main diagonal)",
                               "Improper field (Black figure not let leave main diagonal)",
                               "Недійсне поле (Black figure not let leave main diagonal)"));
        st.m_sqMainDiagonal = s;
    }
    // Promoted pieces, queen checks.
    st.m_bDontLetPromotedStrict = IsOn(1106) ? 1 : 0;
    SetSwitch(SH_DONTLETPROMOTEDFIGUREMOVE, IsOn(1100) && IsOn(1104));
    SetSwitch(SH_DONTLETPROMOTEDQUEENMOVE, IsOn(1100) && IsOn(1102));
    SetSwitch(SH_DONTLETBLACKQUEENCHECKTWICE, IsOn(1110));
    st.m_bCanApplyDlfuDynamically = IsOn(1139) ? 1 : 0;
    return true;
}

bool THeuristicsDialog::StoreGuardedFigures()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // Guarded figures.
    if (IsOn(1120)) {
        mask |= SH_DONTLETFIGUREUNBLOCK;
        for (int i = 0; i < 8; ++i) {
            st.m_guardedFigures.m_rootSquares[i] = 255;
            st.m_guardedFigures.m_currentSquares[i] = 255;
            m_root.m_dontLetFigureUnblockSquares[i] = 255;
        }
        uint8_t count = 0;
        for (int k = 1; k <= 8; ++k) {
            const std::string name = "Figure not let unblock #" + std::to_string(k);
            const uint8_t square = ParseHeuristicPieceField(Text(1130 + k), name, k > 1, tell);
            if (square == 254)
                return false;
            if (square == 255)
                continue;
            if (!IsBlackPiece(m_root.m_squares[square]))
                return Refuse(Lang("Nieprawidłowe położenie:", "Improper square:", "Недійсна позиція:") + std::string(" ") + name);
            st.m_guardedFigures.m_rootSquares[count] = square;
            st.m_guardedFigures.m_currentSquares[count] = square;
            m_root.m_dontLetFigureUnblockSquares[count] = square;
            ++count;
        }
        st.m_guardedFigures.m_nCount = count;
        const TChessboard& lookIn = m_root.m_shPliesLeft == m_root.m_shPliesAtRoot || st.m_pRootBoard == nullptr
                                        ? m_root
                                        : *st.m_pRootBoard;
        bool bPawn = false;
        for (int i = 0; i < count; ++i)
            bPawn = bPawn || lookIn.m_squares[st.m_guardedFigures.m_rootSquares[i]] == BLACK_PAWN;
        st.m_bGuardedPawnAtRoot = bPawn ? 1 : 0;
        // The two tests play moves under the search's rules, whose makers
        // relax the shared settings (a knight taken): the choice stays.
        const TBoardSolveFields chosen = st;
        const bool bFar = IsBlackKingFarFromWhiteKing(m_root, true) || IsMateInOneForAnyWhiteMove(m_root, 4);
        static_cast<TBoardSolveFields&>(st) = chosen;
        if (bFar)
            m_root.m_nodeFlags = static_cast<uint16_t>(m_root.m_nodeFlags | 0x4000);
        st.m_bGuardedListAtRoot = 1;
    } else {
        mask &= ~static_cast<uint32_t>(SH_DONTLETFIGUREUNBLOCK);
    }
    return true;
}

bool THeuristicsDialog::StoreKeyFigures()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    TChessProblem* pProblem = ProblemOf(m_root);
    // Single queen, global register, three moves to mate.
    SetSwitch(SH_SINGLEQUEENMATE, IsOn(1170));
    SetSwitch(SH_REDUCTIONTOGLOBREGPOS, IsOn(1178));
    SetSwitch(SH_3MOVESTOMATE, IsOn(1180));
    // The key white figure and the black man pinned on its line.
    if (IsOn(1190)) {
        st.m_keyFigure.m_sqKey = 255;
        const uint8_t k = ParseHeuristicPieceField(Text(1200), "Key white figure", false, tell);
        if (k == 254)
            return false;
        const TPieceCode piece = m_root.m_squares[k];
        if (piece != WHITE_BISHOP && piece != WHITE_ROOK && piece != WHITE_QUEEN)
            return Refuse(Lang("Niepoprawna kluczowa biała figura", "Invalid key white figure", "Недійсна ключова біла фігура"));
        const int bk = m_root.BlackKingSquare();
        const int df = (bk & 7) - (k & 7), dr = (bk >> 3) - (k >> 3);
        const bool bLine = df == 0 || dr == 0, bDiagonal = std::abs(df) == std::abs(dr);
        const std::string notFound = Lang("Niepoprawna kluczowa biała figura (nie znaleziono związanej figury)",
                                          "Invalid key white figure (pinned piece not found)",
                                          "Недійсна ключова біла фігура (зв'язану фігуру не знайдено)");
        if (!bLine && !bDiagonal)
            return Refuse(notFound);
        const TPieceCode sought = bLine ? BLACK_BISHOP : BLACK_ROOK;
        int pinned = -1;
        for (int f = (k & 7) + Sign(df), r = (k >> 3) + Sign(dr); f >= 0 && f < 8 && r >= 0 && r < 8;
             f += Sign(df), r += Sign(dr)) {
            const TPieceCode on = m_root.m_squares[f + 8 * r];
            if (on == sought || on == BLACK_KNIGHT) {
                pinned = f + 8 * r;
                break;
            }
        }
        if (pinned < 0)
            return Refuse(notFound);
        mask |= SH_KEYWHITEFIGURE;
        st.m_keyFigure.m_sqKey = k;
        st.m_keyFigure.m_sqBlocker = static_cast<uint8_t>(pinned);
        st.m_keyFigure.m_bRook = piece == WHITE_ROOK ? 1 : 0;
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEYWHITEFIGURE);
    }
    // One-colour play, the sweeping rook, the worst white moves skipped.
    SetSwitch(SH_ONECOLORPLAYPOSSIBLE, IsOn(1210));
    SetSwitch(SH_SWEEPINGWHITEROOK, IsOn(1211));
    SetSwitch(SH_SKIPWORSTWHITEMOVES, IsOn(1174));
    // Key line.
    if (IsOn(1300)) {
        mask |= SH_KEYLINE;
        if (pProblem != nullptr)
            pProblem->m_byKeyLineFile = 255;
        const std::string typed = LeftTrimmed(Text(1310).substr(0, 7));
        const char c = typed.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0]))) : 0;
        if (c < 'A' || c > 'H')
            return Refuse(Lang("Niepoprawne pole Key line", "Invalid field Key line", "Недійсне поле Key line"));
        if (pProblem != nullptr)
            pProblem->m_byKeyLineFile = static_cast<uint8_t>(c - 'A');
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEYLINE);
    }
    // Key diagonal.
    if (IsOn(1320)) {
        mask |= SH_KEYDIAGONAL;
        if (pProblem != nullptr)
            pProblem->m_wKeyDiagonal = 0xFFFF;
        const uint8_t a = ParseHeuristicPieceField(Text(1330), "Key diagonal - field 1", false, tell);
        const uint8_t b = ParseHeuristicPieceField(Text(1340), "Key diagonal - field 2", false, tell);
        if (a == 254 || b == 254)
            return false;
        if (std::abs((a & 7) - (b & 7)) != std::abs((a >> 3) - (b >> 3)))
            return Refuse(Lang("Niepoprawne pole Key diagonal", "Invalid field Key diagonal", "Недійсне поле Key diagonal"));
        if (pProblem != nullptr)
            pProblem->m_wKeyDiagonal = static_cast<uint16_t>(a | (b << 8));
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEYDIAGONAL);
    }
    return true;
}

bool THeuristicsDialog::StoreSeaSnake()
{
    const auto tell = TellFunction();
    TSolveState& st = SolveStateOf(m_root);
    TChessProblem* pProblem = ProblemOf(m_root);
    // Sea snake.
    if (pProblem == nullptr || pProblem->m_setRestrictedMoves.empty())
        SetSwitch(SH_SEASNAKE, IsOn(1360));
    st.m_bSeaSnakeRequested = IsOn(1360) ? 1 : 0;
    if (IsOn(1360)) {
        st.m_SeaSnake.m_sqSeaSnakeFrom = ParseHeuristicPieceField(Text(1362), "Sea snake - approach square", false, tell);
        st.m_SeaSnake.m_sqSeaSnakeTo = ParseHeuristicPieceField(Text(1366), "Sea snake - turn back square", true, tell);
        st.m_SeaSnake.m_sqKeyFigure =
            ParseHeuristicPieceField(Text(1375), "Sea snake - pendulum square 1 (approachable)", false, tell);
        st.m_SeaSnake.m_sqKeyFigureTarget =
            ParseHeuristicPieceField(Text(1376), "Sea snake - pendulum square 2", false, tell);
        std::vector<TMove> after;
        const uint16_t nAfter = ParseHeuristicMoveField(Text(1377), m_root, after, tell);
        for (uint8_t sq : {st.m_SeaSnake.m_sqSeaSnakeFrom, st.m_SeaSnake.m_sqSeaSnakeTo, st.m_SeaSnake.m_sqKeyFigure,
                           st.m_SeaSnake.m_sqKeyFigureTarget})
            if (sq == 254)
                return false;
        if (nAfter == 0xFFFE)
            return false;
        if (pProblem != nullptr) {
            pProblem->m_setRestrictedMoves.clear();
            pProblem->m_setRestrictedMoves.insert(after.begin(), after.end());
        }
        if (after.empty() && (m_root.m_specialHeuristics & SH_SEASNAKE))
            st.m_bSeaSnakeFromStart = 1;
        if (IsOn(1600))
            return Refuse(Lang("FindForcedMate nie może być użyte razem z SeaSnake.",
                               "FindForcedMate cannot be used together with SeaSnake.",
                               "FindForcedMate не може використовуватися разом з SeaSnake."));
    }
    return true;
}

bool THeuristicsDialog::StoreZugzwang()
{
    uint32_t& mask = m_root.m_specialHeuristics;
    TChessProblem* pProblem = ProblemOf(m_root);
    // The knight capture.
    SetSwitch(SH_CAPTUREKNIGHT, IsOn(1350));
    // The positions the zugzwang heuristic returns to.
    if (IsOn(1370)) {
        mask |= SH_ZUGZWANG;
        const std::string typed = Text(1371).substr(0, 1023);
        if (pProblem != nullptr && (!pProblem->m_pFirstMoveMap || pProblem->m_pFirstMoveMap->empty() ||
                                    typed != ZugzwangMovesText(*pProblem))) {
            if (pProblem->m_pFirstMoveMap)
                pProblem->m_pFirstMoveMap->clear();
            try {
                ForEachBlankSeparatedToken(typed, [&](const std::string& token) {
                    const TMove move = ParseMove(m_root, token);
                    TChessboard& after = CopyToChildSlot(m_root);
                    TMove made = move;
                    if (!after.MakeWhiteMoveChecked(made))
                        throw ChessException("Invalid move: " + token);
                    TSquareList pawns;
                    for (uint8_t sq : ListBlackPawnsWithSafeMoves(after))
                        if (pawns.m_nCount < TSquareList::CAPACITY)
                            pawns.m_squares[pawns.m_nCount++] = sq;
                    pProblem->StoreFirstMoveEntry(m_root, move, pawns);
                });
            } catch (...) {
                if (pProblem->m_pFirstMoveMap)
                    pProblem->m_pFirstMoveMap->clear();
                return Refuse(Lang("Niepoprawny ruch dla SH_ZUGZWANG", "Invalid move for SH_ZUGZWANG",
                                   "Недійсний хід для SH_ZUGZWANG"));
            }
        }
    } else {
        mask &= ~static_cast<uint32_t>(SH_ZUGZWANG);
    }
    return true;
}

bool THeuristicsDialog::StoreForcedMate()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // Relaxation and passes.
    st.m_bLetRelaxHeuristics = IsOn(1608) ? 1 : 0;
    st.m_bEnableHeurFallback = IsOn(1609) ? 1 : 0;
    st.m_bPassWithoutHeuristicsAllowed = IsOn(1610) ? 1 : 0;
    // Forced mate.
    if (IsOn(1600)) {
        mask |= SH_FINDFORCEDMATE;
        st.m_nFFMKind = IsOn(1602) ? 3 : IsOn(1604) ? 5 : IsOn(1603) ? 4 : IsOn(1605) ? 6 : IsOn(1611) ? 7
                      : IsOn(1612) ? 8 : IsOn(1614) ? 9 : 2;
        const std::string typed = Text(1631).substr(0, 7);
        if (typed.empty() || typed.find_first_not_of("0123456789") != std::string::npos)
            return Refuse(Lang("Niepoprawna wartość w polu z liczbą rozluźnień heurystyk dla FFM (FindForcedMate)",
                               "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)",
                               "Недійсне значення в полі з кількістю розслаблень евристик для FFM (FindForcedMate)"));
        const int n = FieldNumber(typed);
        if (n + st.m_nFFMKind > 9)
            return Refuse(Lang("Zbyt duża liczba rozluźnień heurystyk dla FFM (max = ",
                               "Number of heuristics relaxations for FFM is too large (max = ",
                               "Завелика кількість розслаблень евристик для FFM (max = ") +
                          std::to_string(9 - st.m_nFFMKind) + " => #5)");
        st.m_byFFMKindAtStart = st.m_nFFMKind;
        st.m_byFFMRelaxLimit = static_cast<uint8_t>(n);
        if (n != 0 && !st.m_bLetRelaxHeuristics)
            tell(Lang("Uwaga: rozluźnianie heurystyk jest wyłączone, więc ustawienie dla FFM (",
                      "Note: relaxation of heuristics is off, so setting for FFM (",
                      "Примітка: розслаблення евристик вимкнено, тому налаштування для FFM (") +
                 std::to_string(n) + Lang(" raz(y)) zostanie zignorowane", " time(s)) will be ignored", " раз(и)) буде проігноровано"));
    } else {
        mask &= ~static_cast<uint32_t>(SH_FINDFORCEDMATE);
    }
    // The forced mate's company.
    st.m_bFFMAddCaptures = IsOn(1606) ? 1 : 0;
    st.m_bFFMInitialEdgePass = 0;
    if (IsOn(1620)) {
        st.m_byVerifyHeuristics = 1;
    } else if (IsOn(1621)) {
        st.m_byVerifyHeuristics = 0;
    } else {
        st.m_byVerifyHeuristics = 255;
        st.m_bFFMInitialEdgePass = IsOn(1623) ? 1 : 0;
    }
    st.m_bFFMCycleTwice = IsOn(1615) ? 1 : 0;
    return true;
}

bool THeuristicsDialog::StoreQuickerMateDepth()
{
    // Quicker-mate depth.
    {
        const std::string typed = LeftTrimmed(Text(1626).substr(0, 14));
        int16_t depth = -1;
        if (!typed.empty()) {
            const int v = FieldNumber(typed);
            if (v < 1 || v > 16)
                return Refuse("Value of depth for quicker mate is out of range.");
            depth = static_cast<int16_t>(2 * v - 1);
        }
        if (m_root.m_pProblem)
            m_root.m_pProblem->m_shShortMateDepth = depth;
    }
    return true;
}

} // namespace ui
