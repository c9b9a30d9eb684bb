#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The axes of the forced-mate search's variants.  A variant of the one
// template is a tuple of these values (TFFMInstanceParams); the registry
// (ForcedMateVariants.h) holds one search for every tuple of the space,
// found by the tuple's index.

// The forced-mate kind: which White moves a node tries.  The byte is the
// solving state's own setting (its forced-mate kind).
enum class TFFMKind : uint8_t {
    Checks = 0,              // checking moves only
    ChecksThreats = 1,       // checks with mate-in-one threats and the exceptions
    ChecksExceptions = 2,    // "check+excps"
    ThreatMateInOne = 3,     // "threat #1"
    MateInOnePlus = 4,       // "#1+"
    MateInTwo = 5,           // "#2"
    MateInTwoPlus = 6,       // "#2+"
    MateInThree = 7,         // "#3"
    MateInFour = 8,          // "#4"
    MateInFive = 9,          // "#5"
};

// How far the search leans on the other heuristics (the "FFM with other
// heuristics" choice): the byte values are the solving state's own.
enum class TVerifyHeuristics : uint8_t {
    PartlyWithOthers = 255,
    WithoutOthers = 0,
    WithOthers = 1,
};

// Whether the search writes the moves log.
enum class TFFMLog : bool { Off, On };
// Whether its nodes look the temporary register up (and fill it).
enum class TFFMLookUp : bool { Off, On };
// Whether Black's replies after a white queen move get at most four moves.
enum class TFFMQueenCap : bool { Off, On };

// The quicker-mate group: the plan of a node's pre-search.  The value is
// the quicker-mate depth the worker records carry.
enum class TFFMDepthGroup : uint16_t {
    Depth9 = 9,
    Depth11 = 11,
    Unlimited = 0x7fff, // the problem's own depth setting, else the long plan
};

// What an instance of the template is for.  Only Search instances are
// rows of the registry; the others are instances of their own callers.
enum class TFFMMode : uint8_t {
    Search,        // a search of the registry
    CountNode,     // the kind-2 counting node of the roots of kinds 7 to 9
    PositionTest,  // the position test's short "threat #1" search
    SubSearchStep, // the position test's sub-search step, run by a worker
};

// One variant: the six axes and the mode.  A structural type, so that the
// template takes the whole tuple as its one parameter.
struct TFFMInstanceParams {
    TFFMKind m_kind = TFFMKind::Checks;
    TVerifyHeuristics m_verifyHeuristics = TVerifyHeuristics::PartlyWithOthers;
    TFFMLog m_log = TFFMLog::Off;
    TFFMLookUp m_lookUp = TFFMLookUp::On;
    TFFMQueenCap m_queenCap = TFFMQueenCap::Off;
    TFFMDepthGroup m_depth = TFFMDepthGroup::Depth9;
    TFFMMode m_mode = TFFMMode::Search;

    constexpr bool operator==(const TFFMInstanceParams&) const = default;

    constexpr uint8_t KindNumber() const { return static_cast<uint8_t>(m_kind); }
    constexpr uint16_t QuickerMateDepth() const { return static_cast<uint16_t>(m_depth); }
    constexpr bool Logs() const { return m_log == TFFMLog::On; }
    constexpr bool LooksUp() const { return m_lookUp == TFFMLookUp::On; }
    constexpr bool CapsQueenMoves() const { return m_queenCap == TFFMQueenCap::On; }

    constexpr TFFMInstanceParams WithKind(TFFMKind kind) const
    {
        TFFMInstanceParams v = *this;
        v.m_kind = kind;
        return v;
    }
    constexpr TFFMInstanceParams WithMode(TFFMMode mode) const
    {
        TFFMInstanceParams v = *this;
        v.m_mode = mode;
        return v;
    }
};

// The values of each axis, in the registry's order.
constexpr size_t FFM_KINDS = 10;
constexpr std::array<TVerifyHeuristics, 3> FFM_VERIFY_HEURISTICS = {
    TVerifyHeuristics::PartlyWithOthers, TVerifyHeuristics::WithoutOthers, TVerifyHeuristics::WithOthers};
constexpr std::array<TFFMDepthGroup, 3> FFM_DEPTH_GROUPS = {TFFMDepthGroup::Depth9, TFFMDepthGroup::Depth11,
                                                            TFFMDepthGroup::Unlimited};

// Whether a byte the settings or a record carry names a value of the axis.
constexpr bool IsFFMKindByte(uint8_t kind)
{
    return kind < FFM_KINDS;
}
constexpr bool IsVerifyHeuristicsByte(uint8_t vh)
{
    return vh == 255 || vh == 0 || vh == 1;
}
constexpr bool IsFFMDepthGroupValue(int32_t depth)
{
    return depth == 9 || depth == 11 || depth == 0x7fff;
}
