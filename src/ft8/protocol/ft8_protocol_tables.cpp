/*
 * Fills the shared protocol table once from literal data: sync patterns and positions, Gray maps
 * with their inverses, the LDPC generator and parity-check tables, the FT4 scrambling bits, the
 * message alphabets and the RTTY labels. Generator rows arrive as hex text and are expanded to 91
 * characters of '0' and '1'. The label list is split from one space-separated string. shared
 * builds the whole structure on first call and hands out the same read-only instance afterwards.
 */
#include "ft8/protocol/ft8_protocol_tables.h"

#include <sstream>

// Tables of the published FT8/FT4 protocol.

namespace velmo
{
namespace
{

// Generator rows as 23 hex digits: 92 bits, column j = bit j from the most significant end; the last bit
// pads.
const char* const generatorHex[83] = {
    "8329ce11bf31eaf509f27fc", "761c264e25c259335493132", "dc265902fb277c6410a1bdc",
    "1b3f417858cd2dd33ec7f62", "09fda4fee04195fd034783a", "077cccc11b8873ed5c3d48a",
    "29b62afe3ca036f4fe1a9da", "6054faf5f35d96d3b0c8c3e", "e20798e4310eed27884ae90",
    "775c9c08e80e26ddae56318", "b0b811028c2bf997213487c", "18a0c9231fc60adf5c5ea32",
    "76471e8302a0721e01b12b8", "ffbccb80ca8341fafb47b2e", "66a72a158f9325a2bf67170",
    "c4243689fe85b1c51363a18", "0dff739414d1a1b34b1c270", "15b48830636c8b99894972e",
    "29a89c0d3de81d665489b0e", "4f126f37fa51cbe61bd6b94", "99c47239d0d97d3c84e0940",
    "1919b75119765621bb4f1e8", "09db12d731faee0b86df6b8", "488fc33df43fbdeea4eafb4",
    "827423ee40b675f756eb5fe", "abe197c484cb74757144a9a", "2b500e4bc0ec5a6d2bdbdd0",
    "c474aa53d70218761669360", "8eba1a13db3390bd6718cec", "753844673a27782cc42012e",
    "06ff83a145c37035a5c1268", "3b37417858cc2dd33ec3f62", "9a4a5a28ee17ca9c324842c",
    "bc29f465309c977e89610a4", "2663ae6ddf8b5ce2bb29488", "46f231efe457034c1814418",
    "3fb2ce85abe9b0c72e06fbe", "de87481f282c153971a0a2e", "fcd7ccf23c69fa99bba1412",
    "f0261447e9490ca8e474cec", "4410115818196f95cdd7012", "088fc31df4bfbde2a4eafb4",
    "b8fef1b6307729fb0a078c0", "5afea7acccb77bbc9d99a90", "49a7016ac653f65ecdc9076",
    "1944d085be4e7da8d6cc7d0", "251f62adc4032f0ee714002", "56471f8702a0721e00b12b8",
    "2b8e4923f2dd51e2d537fa0", "6b550a40a66f4755de95c26", "a18ad28d4e27fe92a4f6c84",
    "10c2e586388cb82a3d80758", "ef34a41817ee02133db2eb0", "7e9c0c54325a9c15836e000",
    "3693e572d1fde4cdf079e86", "bfb2cec5abe1b0c72e07fbe", "7ee18230c583cccc57d4b08",
    "a066cb2fedafc9f52664126", "bb23725abc47cc5f4cc4cd2", "ded9dba3bee40c59b5609b4",
    "d9a7016ac653e6decdc9036", "9ad46aed5f707f280ab5fc4", "e5921c77822587316d7d3c2",
    "4f14da8242a8b86dca73352", "8b8b507ad467d4441df770e", "22831c9cf1169467ad04b68",
    "213b838fe2ae54c38ee7180", "5d926b6dd71f085181a4e12", "66ab79d4b29ee6e69509e56",
    "958148682d748a38dd68baa", "b8ce020cf069c32a723ab14", "f4331d6d461607e95752746",
    "6da23ba424b9596133cf9c8", "a636bcbc7b30c5fbeae67fe", "5cb0d86a07df654a9089a20",
    "f11f106848780fc9ecdd80a", "1fbb5364fb8d2c9d730d5ba", "fcb86bc70a50c9d02a5d034",
    "a534433029eac15f322e34c", "c989d9c7c3d3b8c55d75130", "7bb38b2f0186d46643ae962",
    "2644ebadeb44b9467d1f42c", "608cc857594bfbb55d69600",
};

// Returns a fresh copy on each call, and build calls it once. The outer index is the check number;
// each inner list holds codeword bit indices.
std::vector<std::vector<int>> checkRowTable()
{
    // Codeword bits joined by each parity check.
    const std::vector<std::vector<int>> checkRowData = {
        {3, 30, 58, 90, 91, 95, 152},    {4, 31, 59, 92, 114, 145},        {5, 23, 60, 93, 121, 150},
        {6, 32, 61, 94, 95, 142},        {7, 24, 62, 82, 92, 95, 147},     {5, 31, 63, 96, 125, 137},
        {4, 33, 64, 77, 97, 106, 153},   {8, 34, 65, 98, 138, 145},        {9, 35, 66, 99, 106, 125},
        {10, 36, 66, 86, 100, 138, 157}, {11, 37, 67, 101, 104, 154},      {12, 38, 68, 102, 148, 161},
        {7, 39, 69, 81, 103, 113, 144},  {13, 40, 70, 87, 101, 122, 155},  {14, 41, 58, 105, 122, 158},
        {0, 32, 71, 105, 106, 156},      {15, 42, 72, 107, 140, 159},      {16, 36, 73, 80, 108, 130, 153},
        {10, 43, 74, 109, 120, 165},     {44, 54, 63, 110, 129, 160, 172}, {7, 45, 70, 111, 118, 165},
        {17, 35, 75, 88, 112, 113, 142}, {18, 37, 76, 103, 115, 162},      {19, 46, 69, 91, 137, 164},
        {1, 47, 73, 112, 127, 159},      {20, 44, 77, 82, 116, 120, 150},  {21, 46, 57, 117, 126, 163},
        {15, 38, 61, 111, 133, 157},     {22, 42, 78, 119, 130, 144},      {18, 34, 58, 72, 109, 124, 160},
        {19, 35, 62, 93, 135, 160},      {13, 30, 78, 97, 131, 163},       {2, 43, 79, 123, 126, 168},
        {18, 45, 80, 116, 134, 166},     {6, 48, 57, 89, 99, 104, 167},    {11, 49, 60, 117, 118, 143},
        {12, 50, 63, 113, 117, 156},     {23, 51, 75, 128, 147, 148},      {24, 52, 68, 89, 100, 129, 155},
        {19, 45, 64, 79, 119, 139, 169}, {20, 53, 76, 99, 139, 170},       {34, 81, 132, 141, 170, 173},
        {13, 29, 82, 112, 124, 169},     {3, 28, 67, 119, 133, 172},       {0, 3, 51, 56, 85, 135, 151},
        {25, 50, 55, 90, 121, 136, 167}, {51, 83, 109, 114, 144, 167},     {6, 49, 80, 98, 131, 172},
        {22, 54, 66, 94, 171, 173},      {25, 40, 76, 108, 140, 147},      {1, 26, 40, 60, 61, 114, 132},
        {26, 39, 55, 123, 124, 125},     {17, 48, 54, 123, 140, 166},      {5, 32, 84, 107, 115, 155},
        {27, 47, 69, 84, 104, 128, 157}, {8, 53, 62, 130, 146, 154},       {21, 52, 67, 108, 120, 173},
        {2, 12, 47, 77, 94, 122},        {30, 68, 132, 149, 154, 168},     {11, 42, 65, 88, 96, 134, 158},
        {4, 38, 74, 101, 135, 166},      {1, 53, 85, 100, 134, 163},       {14, 55, 86, 107, 118, 170},
        {9, 43, 81, 90, 110, 143, 148},  {22, 33, 70, 93, 126, 152},       {10, 48, 87, 91, 141, 156},
        {28, 33, 86, 96, 146, 161},      {29, 49, 59, 85, 136, 141, 161},  {9, 52, 65, 83, 111, 127, 164},
        {21, 56, 84, 92, 139, 158},      {27, 31, 71, 102, 131, 165},      {27, 28, 83, 87, 116, 142, 149},
        {0, 25, 44, 79, 127, 146},       {16, 26, 88, 102, 115, 152},      {50, 56, 97, 162, 164, 171},
        {20, 36, 72, 137, 151, 168},     {15, 46, 75, 129, 136, 153},      {2, 23, 29, 71, 103, 138},
        {8, 39, 89, 105, 133, 150},      {14, 57, 59, 73, 110, 149, 162},  {17, 41, 78, 143, 145, 151},
        {24, 37, 64, 98, 121, 159},      {16, 41, 74, 128, 169, 171},
    };
    return checkRowData;
}

// One triple per codeword bit, in bit order; the values are check numbers 0-82.
std::vector<std::array<int, 3>> bitCheckTable()
{
    // The three checks each codeword bit takes part in.
    const std::vector<std::array<int, 3>> bitCheckData = {
        {15, 44, 72}, {24, 50, 61}, {32, 57, 77}, {0, 43, 44},  {1, 6, 60},   {2, 5, 53},   {3, 34, 47},
        {4, 12, 20},  {7, 55, 78},  {8, 63, 68},  {9, 18, 65},  {10, 35, 59}, {11, 36, 57}, {13, 31, 42},
        {14, 62, 79}, {16, 27, 76}, {17, 73, 82}, {21, 52, 80}, {22, 29, 33}, {23, 30, 39}, {25, 40, 75},
        {26, 56, 69}, {28, 48, 64}, {2, 37, 77},  {4, 38, 81},  {45, 49, 72}, {50, 51, 73}, {54, 70, 71},
        {43, 66, 71}, {42, 67, 77}, {0, 31, 58},  {1, 5, 70},   {3, 15, 53},  {6, 64, 66},  {7, 29, 41},
        {8, 21, 30},  {9, 17, 75},  {10, 22, 81}, {11, 27, 60}, {12, 51, 78}, {13, 49, 50}, {14, 80, 82},
        {16, 28, 59}, {18, 32, 63}, {19, 25, 72}, {20, 33, 39}, {23, 26, 76}, {24, 54, 57}, {34, 52, 65},
        {35, 47, 67}, {36, 45, 74}, {37, 44, 46}, {38, 56, 68}, {40, 55, 61}, {19, 48, 52}, {45, 51, 62},
        {44, 69, 74}, {26, 34, 79}, {0, 14, 29},  {1, 67, 79},  {2, 35, 50},  {3, 27, 50},  {4, 30, 55},
        {5, 19, 36},  {6, 39, 81},  {7, 59, 68},  {8, 9, 48},   {10, 43, 56}, {11, 38, 58}, {12, 23, 54},
        {13, 20, 64}, {15, 70, 77}, {16, 29, 75}, {17, 24, 79}, {18, 60, 82}, {21, 37, 76}, {22, 40, 49},
        {6, 25, 57},  {28, 31, 80}, {32, 39, 72}, {17, 33, 47}, {12, 41, 63}, {4, 25, 42},  {46, 68, 71},
        {53, 54, 69}, {44, 61, 67}, {9, 62, 66},  {13, 65, 71}, {21, 59, 73}, {34, 38, 78}, {0, 45, 63},
        {0, 23, 65},  {1, 4, 69},   {2, 30, 64},  {3, 48, 57},  {0, 3, 4},    {5, 59, 66},  {6, 31, 74},
        {7, 47, 81},  {8, 34, 40},  {9, 38, 61},  {10, 13, 60}, {11, 70, 73}, {12, 22, 77}, {10, 34, 54},
        {14, 15, 78}, {6, 8, 15},   {16, 53, 62}, {17, 49, 56}, {18, 29, 46}, {19, 63, 79}, {20, 27, 68},
        {21, 24, 42}, {12, 21, 36}, {1, 46, 50},  {22, 53, 73}, {25, 33, 71}, {26, 35, 36}, {20, 35, 62},
        {28, 39, 43}, {18, 25, 56}, {2, 45, 81},  {13, 14, 57}, {32, 51, 52}, {29, 42, 51}, {5, 8, 51},
        {26, 32, 64}, {24, 68, 72}, {37, 54, 82}, {19, 38, 76}, {17, 28, 55}, {31, 47, 70}, {41, 50, 58},
        {27, 43, 78}, {33, 59, 61}, {30, 44, 60}, {45, 67, 76}, {5, 23, 75},  {7, 9, 77},   {39, 40, 69},
        {16, 49, 52}, {41, 65, 67}, {3, 21, 71},  {35, 63, 80}, {12, 28, 46}, {1, 7, 80},   {55, 66, 72},
        {4, 37, 49},  {11, 37, 63}, {58, 71, 79}, {2, 25, 78},  {44, 75, 80}, {0, 64, 73},  {6, 17, 76},
        {10, 55, 58}, {13, 38, 53}, {15, 36, 65}, {9, 27, 54},  {14, 59, 69}, {16, 24, 81}, {19, 29, 30},
        {11, 66, 67}, {22, 74, 79}, {26, 31, 61}, {23, 68, 74}, {18, 20, 70}, {33, 52, 60}, {34, 45, 46},
        {32, 58, 75}, {39, 42, 82}, {40, 41, 62}, {48, 74, 82}, {19, 43, 47}, {41, 48, 56},
    };
    return bitCheckData;
}

// Kept as text and copied unchanged into ft4ScramblingSequence at build time.
const char* const ft4Scrambling =
    "01001010010111101000100110110100101100001000101001111001010101011011111000101";

// Split on whitespace at build time, so each word's position in the text is its index in
// rttyLabels; three-letter labels are single words like the rest.
const char* const rttyLabelText =
    "AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT "
    "NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY NB NS "
    "QC ON MB SK AB BC NWT NF LB NU YT PEI DC DR FR GD GR OV ZH ZL";

// Each hex digit becomes four characters, most significant bit first, e.g. '8' gives "1000" and
// 'c' gives "1100". 23 digits give 92 characters, cut to 91. The digit test handles '0'-'9' and
// lowercase 'a'-'f', the characters the table uses.
std::string generatorRow(const char* hex)
{
    std::string row;
    for (const char* p = hex; *p != '\0'; ++p) {
        const int digit = (*p <= '9') ? *p - '0' : *p - 'a' + 10;
        for (int bit = 3; bit >= 0; --bit)
            row.push_back(((digit >> bit) & 1) ? '1' : '0');
    }
    row.resize(FT8ProtocolTables::informationBits); // drop the padding bit
    return row;
}

// Splits on any run of whitespace, so doubled spaces yield no empty words; an empty string yields
// an empty list.
std::vector<std::string> splitWords(const char* text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Order matters only where one table is derived from another: the inverse Gray maps need the Gray
// maps filled first.
FT8ProtocolTables build()
{
    FT8ProtocolTables t;
    t.ft8 = ft8Protocol;
    t.ft4 = ft4Protocol;

    // FT8 frame: seven-symbol Costas blocks at 0, 36 and 72 bracket two data blocks of
    // dataBlockLength symbols. So 7 + 29 = 36, 43 + 29 = 72, the frame ends at 72 + 7 = 79
    // symbols, and 2 × 29 = 58 symbols carry data.
    t.costasTones = {3, 1, 4, 0, 6, 5, 2};
    t.costasStarts = {0, 36, 72};
    t.ft8DataStarts = {7, 43};
    // FT4 frame: ramp symbols at 0 and 104, four-symbol sync blocks at 1, 34, 67 and 100, and
    // 29-symbol data blocks at 5, 38 and 71. So 5 + 29 = 34, 100 + 4 = 104, and 3 × 29 = 87
    // symbols carry data.
    t.ft4SyncTones = {{{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}}};
    t.ft4SyncStarts = {1, 34, 67, 100};
    t.ft4DataStarts = {5, 38, 71};
    t.ft4RampSymbols = {0, 104};
    t.ft4RampTone = 0;
    t.dataBlockLength = 29;

    // Tone t carries the bits in entry t; neighbouring tones differ in exactly one bit, e.g. "011"
    // then "010".
    t.ft8GrayBits = {"000", "001", "011", "010", "110", "100", "101", "111"};
    t.ft4GrayBits = {"00", "01", "11", "10"};
    // The bit text is read as a base-2 number to index the inverse, e.g. tone 4 carries "110", so
    // ft8ToneOfBits[6] = 4. Every bit group appears once, so every slot gets filled.
    for (int tone = 0; tone < 8; ++tone)
        t.ft8ToneOfBits[std::stoi(t.ft8GrayBits[tone], nullptr, 2)] = tone;
    for (int tone = 0; tone < 4; ++tone)
        t.ft4ToneOfBits[std::stoi(t.ft4GrayBits[tone], nullptr, 2)] = tone;

    // Row order is kept, so generatorRows[r] yields parity bit 91 + r.
    for (const char* hex : generatorHex)
        t.generatorRows.push_back(generatorRow(hex));
    t.checkRows = checkRowTable();
    t.bitChecks = bitCheckTable();

    t.ft4ScramblingSequence = ft4Scrambling;

    // A leading space is a symbol of the alphabet itself and counts toward the header's sizes:
    // free text is a space, 10 digits, 26 letters and five marks, 42 in all.
    t.freeTextAlphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";
    t.callFirstAlphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    t.callSecondAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    t.callDigitAlphabet = "0123456789";
    t.callSuffixAlphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    t.nonstandardAlphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";
    t.cqLetterAlphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    t.hexDigits = "0123456789ABCDEF";
    t.rttyLabels = splitWords(rttyLabelText);
    return t;
}

} // namespace

const FT8ProtocolTables& FT8ProtocolTables::shared()
{
    // Function-local static: built on the first call, its initialisation guarded by the language
    // against concurrent first calls, then shared read-only.
    static const FT8ProtocolTables tables = build();
    return tables;
}

} // namespace velmo
