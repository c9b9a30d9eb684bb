#pragma once
#include <cstdint>

#include "board/node/BoardSolveFields.h"

// The parts of the guarded-figure state (SH_DONTLETFIGUREUNBLOCK) that a
// TGuardedListScope puts back besides the list itself, its starting ply and
// its root mark, which it always restores.
enum TGuardedStateParts : uint8_t {
    GUARDED_LIST_ONLY = 0,
    // What the list holds: a pawn at the root, the minor pieces, "EFF".
    GUARDED_LIST_CONTENTS = 1,
    // How the list came about: the count before its last reduction, the
    // dynamic switch-on and the list taken from the root.
    GUARDED_LIST_ORIGIN = 2,
};

// A search or analysis run in its scope may start or change a guarded list
// that its caller does not own; the scope puts the named parts back as they
// were when it ends.
class TGuardedListScope {
public:
    TGuardedListScope(TBoardSolveFields& st, uint8_t parts) : m_st(st), m_saved(st), m_parts(parts) {}
    ~TGuardedListScope()
    {
        m_st.m_guardedFigures = m_saved.m_guardedFigures;
        m_st.m_shGuardedListPly = m_saved.m_shGuardedListPly;
        m_st.m_bGuardedListAtRoot = m_saved.m_bGuardedListAtRoot;
        if (m_parts & GUARDED_LIST_CONTENTS) {
            m_st.m_bGuardedPawnAtRoot = m_saved.m_bGuardedPawnAtRoot;
            m_st.m_nGuardedMinorPieces = m_saved.m_nGuardedMinorPieces;
            m_st.m_bGuardedFiguresEff = m_saved.m_bGuardedFiguresEff;
        }
        if (m_parts & GUARDED_LIST_ORIGIN) {
            m_st.m_nGuardedFiguresSaved = m_saved.m_nGuardedFiguresSaved;
            m_st.m_bGuardedFiguresDynamic = m_saved.m_bGuardedFiguresDynamic;
            m_st.m_bGuardedFiguresFromRoot = m_saved.m_bGuardedFiguresFromRoot;
        }
    }
    TGuardedListScope(const TGuardedListScope&) = delete;
    TGuardedListScope& operator=(const TGuardedListScope&) = delete;

private:
    // The fields as they were (only those above are read back).
    struct TSaved {
        explicit TSaved(const TBoardSolveFields& st)
            : m_guardedFigures(st.m_guardedFigures), m_shGuardedListPly(st.m_shGuardedListPly),
              m_bGuardedListAtRoot(st.m_bGuardedListAtRoot), m_bGuardedPawnAtRoot(st.m_bGuardedPawnAtRoot),
              m_nGuardedMinorPieces(st.m_nGuardedMinorPieces), m_bGuardedFiguresEff(st.m_bGuardedFiguresEff),
              m_nGuardedFiguresSaved(st.m_nGuardedFiguresSaved), m_bGuardedFiguresDynamic(st.m_bGuardedFiguresDynamic),
              m_bGuardedFiguresFromRoot(st.m_bGuardedFiguresFromRoot)
        {
        }
        TGuardedFigureList m_guardedFigures;
        uint16_t m_shGuardedListPly;
        uint8_t m_bGuardedListAtRoot;
        uint8_t m_bGuardedPawnAtRoot;
        uint8_t m_nGuardedMinorPieces;
        uint8_t m_bGuardedFiguresEff;
        uint8_t m_nGuardedFiguresSaved;
        uint8_t m_bGuardedFiguresDynamic;
        uint8_t m_bGuardedFiguresFromRoot;
    };
    TBoardSolveFields& m_st;
    const TSaved m_saved;
    const uint8_t m_parts;
};
