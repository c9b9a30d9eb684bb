// Writes the seed inputs of the fuzz targets, one folder a target:
//   fuzz_seeds OUTPUT_DIR TEST_DATA_DIR
// The register files and codec containers come from the program's own
// writers, so that the seeds follow the formats as they change.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "board/node/PieceCodes.h"
#include "registers/Lz4Codec.h"
#include "registers/RegisterFiles.h"
#include "registers/TemporaryRegister.h"

namespace fs = std::filesystem;

namespace {

fs::path g_output;

fs::path Folder(const std::string& target)
{
    const fs::path folder = g_output / target;
    fs::create_directories(folder);
    return folder;
}

void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    std::ofstream(Folder(target) / name, std::ios::binary) << bytes;
}

void FenSeeds()
{
    Seed("FenReaderFuzz", "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Seed("FenReaderFuzz", "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq e3 0 1");
    Seed("FenReaderFuzz", "polish", "wsghkgsw/pppppppp/8/8/8/8/PPPPPPPP/WSGHKGSW");
    Seed("FenReaderFuzz", "source", "1st Prize\nTourney 1985\n#3\n4k3/8/8/8/8/8/8/4K2R");
}

void MoveSeeds()
{
    // The first byte picks the position.
    Seed("MoveNotationFuzz", "knight", std::string("\0", 1) + "Ng1-f3");
    Seed("MoveNotationFuzz", "enpassant", "\001e7:d6+");
    Seed("MoveNotationFuzz", "castling", "\0030-0-0");
    Seed("MoveNotationFuzz", "promotion", "\005b7:a8Q#");
    Seed("MoveNotationFuzz", "indications", std::string("\0", 1) + "1.Kd4-e5; 2.Nf6-g8; ~3.Ng8:h6*++");
    Seed("MoveNotationFuzz", "variant", std::string("\0", 1) + "{Main variant} e2-e4[c] e7-e5 Ng1-f3");
}

void ProblemSeeds(const fs::path& testData)
{
    for (const auto& entry : fs::directory_iterator(testData))
        if (entry.path().extension() == ".cp")
            fs::copy_file(entry.path(), Folder("ProblemParserFuzz") / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    Seed("ProblemParserFuzz", "small", "UTF-8\n1 #2 { W: Ke1, Qd1 B: Ke8 A: Qd1-d7 }");
    Seed("ProblemParserFuzz", "moves", "5 { W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 Ng1-f3 0-0 }");
    // A lone carriage return inside a head comment ("*<CR>/" does not close
    // it); a writer that drops it turns the rest of the comment into a problem.
    Seed("ProblemParserFuzz", "lone-cr-in-comment", "UTF-8\n/* a *\r/ 1 #2 { W: Ka1 B: Kc3 } */\n2 #2\n{ W: Ke1 B: Ke8 }\n");
    // A refused problem between two others: kept as text, written back as it stands.
    Seed("ProblemParserFuzz", "refused",
         "UTF-8\n//!default #2 AllSolutions\n1 #2 { W: Ke1 B: Ke8 }\n2 #1 { FEN: 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1 }\n"
         "/ 3 #2 { W: Ke1 B: Ke8 }\n4 #2 { W: Ke1 /* cut");
    // A special comment line after the default lines, and a stray byte of a
    // file without the UTF-8 head whose UTF-8 form ends in 0xA0 (a blank).
    Seed("ProblemParserFuzz", "default-then-special-line",
         "UTF-8\n//!default #3 AllSolutions\n//!defXault #3 x\n1 #3 { W: Ke1 B: Ke8 }\n2 #3 { W: Ke1 }\n");
    Seed("ProblemParserFuzz", "ansi-stray-byte", "1 #2 { W: Ke1 B: Ke8 }\n\x8A\n3 #2 { W: Ke1 B: Ke8 }\n");
}

void ProfileSeeds()
{
    // Section, key and value, one a line, then the file.
    Seed("ProfileReaderFuzz", "replace", "chess\nLanguageId\n1\n[chess]\nLanguageId=0\nAutoSaveMB=64\n");
    Seed("ProfileReaderFuzz", "append", "AutoSave\nFEN\n8/8/8/8/8/8/8/K1k5 w - - 0 1\n[chess]\r\nA = \"x\" \r\n");
    Seed("ProfileReaderFuzz", "new", "chess\nkey\n 'quoted' \n\xEF\xBB\xBF; comment\n[other]\nkey\n");
}

// A register of a few positions in the main table and in two sections.
void FillRegister(TAggregatedTemporaryChessboardRegister& reg)
{
    static constexpr uint8_t pieces[] = {WHITE_ROOK, 0x42, 0x44, 0x4C, 0x84, 0x88, 0x8C};
    std::mt19937 rng(5);
    for (int i = 0; i < 40; ++i) {
        uint8_t squares[64] = {};
        squares[rng() % 64] = WHITE_KING;
        for (int k = 0; k < 3; ++k)
            squares[rng() % 64] = pieces[rng() % 7];
        squares[rng() % 64] = BLACK_KING;
        const uint16_t depth = static_cast<uint16_t>(1 + 2 * (rng() % 4));
        if (i % 5 == 4)
            reg.InsertSection(depth, squares, i % 2 ? 0x4 : 0x80, 7, true);
        else
            reg.StoreLoaded(depth, squares, (i & 1) != 0);
    }
}

void RegisterSeeds()
{
    TAggregatedTemporaryChessboardRegister reg;
    reg.m_nMaxElements.store(0);
    reg.SetHashTableSize(0x400, false);
    FillRegister(reg);
    const fs::path folder = Folder("RegisterFileFuzz");
    if (SaveTemporaryRegisterData(reg, 7, folder / "raw.tmpReg", false, true, 16) == SAVE_FAILED ||
        SaveTemporaryRegisterData(reg, 7, folder / "packed.tmpReg", true, true, 16) == SAVE_FAILED) {
        std::cerr << "cannot write the register seeds\n";
        std::exit(1);
    }
}

void CodecSeeds()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "mate in two, rook e2-e4 Kg1-h1 #3 ";
    std::vector<uint8_t> records(68 * 20, 0);
    for (size_t i = 0; i < records.size(); i += 68)
        records[i + 4 + (i / 68) % 64] = WHITE_KING;
    const std::vector<uint8_t> textBytes(text.begin(), text.end());
    const struct {
        const char* m_pName;
        bool (*m_encode)(const uint8_t*, size_t, uint8_t**, size_t&);
    } encoders[] = {{"plain", &Lz4Compress}, {"extended", &Lz4eCompress}, {"multi", &Lz4CompressMultiBlock}};
    for (const auto& encoder : encoders) {
        for (const auto& [name, input] : {std::pair{"text", textBytes}, std::pair{"records", records}}) {
            uint8_t* out = nullptr;
            size_t nOut = 0;
            if (!encoder.m_encode(input.data(), input.size(), &out, nOut))
                std::exit(1);
            Seed("Lz4DecodeFuzz", std::string(encoder.m_pName) + "-" + name,
                 std::string(reinterpret_cast<const char*>(out), nOut));
            std::free(out);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: fuzz_seeds OUTPUT_DIR TEST_DATA_DIR\n";
        return 2;
    }
    g_output = argv[1];
    FenSeeds();
    MoveSeeds();
    ProblemSeeds(argv[2]);
    ProfileSeeds();
    RegisterSeeds();
    CodecSeeds();
    return 0;
}
