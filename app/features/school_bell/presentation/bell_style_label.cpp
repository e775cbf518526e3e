/*
 * Gives a bell sound its English and Hindi name through one switch.
 */
#include "features/school_bell/presentation/bell_style_label.h"

BiText bellStyleLabel(BellStyle style) {
  switch (style) {
    case BellStyle::electric: return {"Electric School Bell (loud)", "इलेक्ट्रिक स्कूल घंटी (तेज़)"};
    case BellStyle::classic: return {"Classic Brass Bell", "क्लासिक पीतल घंटी"};
    case BellStyle::metal: return {"Metal School Bell", "धातु वाली घंटी"};
    case BellStyle::doubleRing: return {"Double Ring", "दो बार रिंग"};
    case BellStyle::tripleRing: return {"Triple Ring", "तीन बार रिंग"};
    case BellStyle::digital: return {"Digital Bell", "डिजिटल घंटी"};
    case BellStyle::soft: return {"Soft Chime", "मधुर घंटी"};
    case BellStyle::assembly: return {"Assembly Gong", "सभा का घंटा (गोंग)"};
    case BellStyle::lunch: return {"Lunch Chime", "भोजन अवकाश चाइम"};
    case BellStyle::lastBell: return {"Last Bell (long ring)", "छुट्टी की लंबी घंटी"};
    // The siren leaves the switch for the return below, so a value with no case still gets a name.
    // With no default case, a compiler can warn when a new style is not listed here.
    case BellStyle::siren: break;
  }
  return {"Siren", "सायरन"};
}
