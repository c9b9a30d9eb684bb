#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Hints for ordering White's moves: the key move and White's later moves of a
// known line.  Text form of a list: entries separated by "," (or by ";" when
// the text has no comma), e.g. "1.Kd4-e5; 2.Nf6-g8; 3.Ng8-h6".  One entry:
// optional "~", optional move number and ".", optional piece letter, optional
// from square with ":" (capture), ">" or "-", to square, optional promotion
// letter, optional "*", optional "+" or "++"; or "0-0" / "0-0-0".
struct TSortIndicationEntry {
    uint8_t m_byPiece = 0;         // piece code with the white bit, 0 when no letter was given
    uint8_t m_byFrom = 255;        // 255 when not given
    uint8_t m_byTo = 0;
    uint8_t m_byCaptureMark = 255; // 1 ":", 0 ">" or castling, 255 "-" or none
    uint8_t m_byChecks = 0;        // 0, 1 "+", 2 "++"
    uint8_t m_byPromotion = 0;     // piece kind, 0 none
    int16_t m_shMoveNumber = 0;    // White move the entry belongs to (1 = key); 0 none
    bool m_bNegation = false;      // "~"
    bool m_bStar = false;          // "*" (read, never written)
    std::string m_sVariantName;    // the variant the entry was made from; empty for none
    bool m_bFromText = true;       // parsed from text, not made from a variant's moves
    std::string m_sLabel;          // label of predefined entries; empty from files
};

class TSortIndications {
public:
    // Entries by move number, each number's entries in the order added.
    std::map<int16_t, std::vector<TSortIndicationEntry>> m_Entries;
    // Names of the variants whose moves were turned into entries.
    std::set<std::string> m_VariantNames;
    uint8_t m_bUnnumbered = 0;       // some entry has move number 0
    uint8_t m_byMaxLabelLetters = 0; // most letters in any entry's label

    // Replaces the content with the entries of a list text.  On a bad entry the
    // previous content is restored and the ChessException passed on.
    void Parse(std::string_view text);
    // The syntax fields of one entry; throws ChessException with "Invalid
    // description of SortIndication" (Polish when the language is Polish), the
    // same followed by ": " and the entry, "Move description too long (note
    // that moves should be separated with a comma or semicolon)" or "Unknown
    // figure letter: ".
    static void ParseEntry(TSortIndicationEntry& entry, std::string_view text);
    // One entry ("~2.Qd1-h5++", "pe4", castling as "e1>g1"); the star is not written.
    static std::string EntryToText(const TSortIndicationEntry& entry);
    // All entries by ascending move number joined by "; "; empty when none.
    std::string ToText() const;

    void AddEntry(const TSortIndicationEntry& entry);
    void Clear();
    void Assign(const TSortIndications& other) { *this = other; }

    uint8_t HasUnnumberedEntry() const { return m_bUnnumbered; }
    uint8_t MaxLabelLetters() const { return m_byMaxLabelLetters; }
    bool IsEmpty() const { return m_Entries.empty(); }
};

