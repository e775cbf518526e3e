/*
 * Turns text into Code 128 bar and space widths in two stages: the characters become symbol values
 * between a start and a stop, then each value is replaced by its width pattern.
 */
#include "core/pdf/barcode_code128.h"

#include <array>

namespace code128 {

namespace {

// Bar/space widths of the 107 symbols by value; 103 to 105 start code sets A, B and C, 106 is the stop.
constexpr std::array<const char*, 107> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

}  // namespace

std::vector<int> moduleWidths(const QString& text) {
  if (text.isEmpty()) return {};
  // Set C packs two digits into a symbol, so an odd count cannot use it.
  bool digits = text.size() % 2 == 0;
  for (QChar c : text) {
    if (c.unicode() < 32 || c.unicode() > 126) return {};
    // The loop goes on after a non-digit because later characters still need the range check,
    // which also limits isDigit to 0 to 9.
    if (!c.isDigit()) digits = false;
  }
  std::vector<int> values{digits ? kStartC : kStartB};
  if (digits) {
    for (qsizetype i = 0; i < text.size(); i += 2) values.push_back(text.mid(i, 2).toInt());
  } else {
    for (QChar c : text) values.push_back(c.unicode() - 32);
  }
  // The start value counts once and each later value by its position. "12" gives 105 + 1 * 12 =
  // 117, so the check is 14; "A1" gives 104 + 33 + 2 * 17 = 171, so it is 68.
  int check = values[0];
  for (size_t i = 1; i < values.size(); ++i) check += static_cast<int>(i) * values[i];
  values.push_back(check % 103);
  values.push_back(kStop);
  std::vector<int> widths;
  for (int v : values) {
    // Six widths per symbol keep every symbol starting on a bar; the stop's seventh makes the code
    // end on one.
    for (const char* p = kPatterns[v]; *p; ++p) widths.push_back(*p - '0');
  }
  return widths;
}

}  // namespace code128
