// The device table: one row per element letter. A new element kind is one file under devices/
// with its columns and one row here; nothing else looks at the element letter.
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/devices/devices.h"

namespace korva {
namespace {

using namespace dev;

// Keeps the function pointers and accepted words of all element kinds in one constant table and
// answers look-ups by letter, by model type word and by parameter name. Callers receive a pointer
// to a row and reach the kind's code through its columns. Word lists are plain strings scanned by
// one helper, and the level tags inside them serve twice: they limit where a parameter name is
// known and they record which levels a kind has beyond level 1. Nothing here changes at run time,
// so look-ups need no set-up and can come in any order.
constexpr const char* kDiodeParams =
    "is n rs cjo cj0 vj m tt bv ibv fc jsw cjsw vjsw mjsw kf af eg xti tnom";
// Words after "[N]" are parameters of level N only.
constexpr const char* kMosParams =
    "level vto kp gamma phi rd rs rsh cbd cbs is js pb cj mj cjsw mjsw fc cgso cgdo cgbo "
    "tox ld wd uo u0 nsub nss tpg kf af tnom "
    "[1] lambda "
    "[2] lambda ucrit uexp neff vmax xj delta nfs "
    "[3] theta eta kappa vmax xj delta nfs";
// No level tags here, so these names are known whatever level is asked for, and device_has_level
// accepts level 1 alone for this kind. Alternative spellings such as "vaf" and "va" must each be
// listed, because only whole words match.
constexpr const char* kBjtParams =
    "is bf nf vaf va ikf ik ise ne br nr var vb ikr isc nc rb irb rbm re rc cje vje pe mje me tf "
    "xtf vtf itf ptf cjc vjc pc mjc mc xcjc tr cjs ccs vjs ps mjs ms fc xtb eg xti tnom";
// The list decides only whether a name is known; it holds no defaults or units. Names that begin
// alike, such as "beta" and "betatce", stay distinct because lengths are compared too.
constexpr const char* kJfetParams =
    "vto beta lambda is cgs cgd pb fc rd rs kf af tnom eg xti vtotc tcv betatce bex";
// The two switch kinds share their pattern, load and accept columns but not their parameter names:
// "vt" is known for the letter s and unknown for w.
constexpr const char* kVSwitchParams = "vt vh ron roff";
constexpr const char* kISwitchParams = "it ih ron roff";

// clang-format off
constexpr DeviceRow kDevices[] = {
//   letter  what                          nodes  models        params           read               make               model           inner          unknowns               link               connect               pattern               load               load_ac               states             accept          uic             truncation            reset          noise            source  quantity  sensitivity  linear
    {'r',    "resistor",                   2,     "",           "",              resistor_read,     resistor_make,     nullptr,        nullptr,       nullptr,               nullptr,           resistor_connect,     resistor_pattern,     resistor_load,     resistor_load_ac,     nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       resistor_noise,  false, resistor_quantity, resistor_sensitivity, resistor_linear},
    {'c',    "capacitor",                  2,     "",           "",              read_value_ic,     capacitor_make,    nullptr,        nullptr,       capacitor_unknowns,    nullptr,           nullptr,              capacitor_pattern,    capacitor_load,    capacitor_load_ac,    capacitor_states,  nullptr,        capacitor_uic,  nullptr,              nullptr,       nullptr,         false, nullptr, nullptr, capacitor_linear},
    {'l',    "inductor",                   2,     "",           "",              read_value_ic,     inductor_make,     nullptr,        nullptr,       inductor_unknowns,     nullptr,           inductor_connect,     inductor_pattern,     inductor_load,     inductor_load_ac,     inductor_states,   nullptr,        inductor_uic,   inductor_truncation,  nullptr,       nullptr,         false},
    {'k',    "coupling",                   0,     "",           "",              coupling_read,     coupling_make,     nullptr,        nullptr,       nullptr,               coupling_link,     nullptr,              nullptr,              nullptr,           nullptr,              nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         false},
    {'v',    "voltage source",             2,     "",           "",              read_source,       vsource_make,      nullptr,        nullptr,       vsource_unknowns,      nullptr,           vsource_connect,      vsource_pattern,      vsource_load,      vsource_load_ac,      nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         true, vsource_quantity, vsource_sensitivity},
    {'i',    "current source",             2,     "",           "",              read_source,       isource_make,      nullptr,        nullptr,       nullptr,               nullptr,           nullptr,              nullptr,              isource_load,      isource_load_ac,      nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         true, nullptr, isource_sensitivity},
    {'e',    "VCVS",                       2,     "",           "",              vcvs_read,         vcvs_make,         nullptr,        nullptr,       vcvs_unknowns,         nullptr,           vcvs_connect,         vcvs_pattern,         vcvs_load,         vcvs_load_ac,         nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         false},
    {'g',    "VCCS",                       2,     "",           "",              vccs_read,         vccs_make,         nullptr,        nullptr,       nullptr,               nullptr,           nullptr,              vccs_pattern,         vccs_load,         vccs_load_ac,         nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         false},
    {'f',    "CCCS",                       2,     "",           "",              read_ref_value,    cccs_make,         nullptr,        nullptr,       nullptr,               cccs_link,         nullptr,              cccs_pattern,         cccs_load,         cccs_load_ac,         nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         false},
    {'h',    "CCVS",                       2,     "",           "",              read_ref_value,    ccvs_make,         nullptr,        nullptr,       ccvs_unknowns,         ccvs_link,         ccvs_connect,         ccvs_pattern,         ccvs_load,         ccvs_load_ac,         nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         false},
    {'b',    "behavioural source",         2,     "",           "",              behavioural_read,  behavioural_make,  nullptr,        nullptr,       behavioural_unknowns,  behavioural_link,  behavioural_connect,  behavioural_pattern,  behavioural_load,  behavioural_load_ac,  nullptr,           nullptr,        nullptr,        nullptr,              nullptr,       nullptr,         false},
    {'d',    "diode",                      2,     "d",          kDiodeParams,    diode_read,        diode_make,        diode_model,    diode_inner,   diode_unknowns,        nullptr,           diode_connect,        diode_pattern,        diode_load,        diode_load_ac,        diode_states,      nullptr,        nullptr,        nullptr,              diode_reset,   diode_noise,     false, diode_quantity},
    {'q',    "bipolar transistor",         3,     "npn pnp",    kBjtParams,      bjt_read,          bjt_make,          bjt_model,      bjt_inner,     bjt_unknowns,          nullptr,           bjt_connect,          bjt_pattern,          bjt_load,          bjt_load_ac,          bjt_states,        nullptr,        nullptr,        nullptr,              bjt_reset,     bjt_noise,       false, bjt_quantity},
    {'j',    "JFET",                       3,     "njf pjf",    kJfetParams,     jfet_read,         jfet_make,         jfet_model,     jfet_inner,    jfet_unknowns,         nullptr,           jfet_connect,         jfet_pattern,         jfet_load,         jfet_load_ac,         jfet_states,       nullptr,        nullptr,        nullptr,              jfet_reset,    jfet_noise,      false},
    {'s',    "voltage-controlled switch",  4,     "sw",         kVSwitchParams,  vswitch_read,      vswitch_make,      vswitch_model,  nullptr,       nullptr,               nullptr,           switch_connect,       switch_pattern,       switch_load,       switch_load_ac,       nullptr,           switch_accept,  nullptr,        nullptr,              switch_reset,  nullptr,         false},
    {'w',    "current-controlled switch",  2,     "csw",        kISwitchParams,  iswitch_read,      iswitch_make,      iswitch_model,  nullptr,       nullptr,               iswitch_link,      switch_connect,       switch_pattern,       switch_load,       switch_load_ac,       nullptr,           switch_accept,  nullptr,        nullptr,              switch_reset,  nullptr,         false},
    {'m',    "MOSFET",                     4,     "nmos pmos",  kMosParams,      mosfet_read,       mosfet_make,       mosfet_model,   mosfet_inner,  mosfet_unknowns,       nullptr,           mosfet_connect,       mosfet_pattern,       mosfet_load,       mosfet_load_ac,       mosfet_states,     mosfet_accept,  nullptr,        nullptr,              mosfet_reset,  mosfet_noise,    false, mosfet_quantity},
};
// clang-format on

// Whether the blank-separated list holds word. A word "[N]" starts the words of level N: they
// count only when level is N, or any level is asked for (level < 0).
bool listed(const char* list, const std::string& word, int level = -1) {
    // The length is compared before the characters, so "sw" is not found in "csw" or the other way
    // round. The n > 0 test below matters when a list ends in a blank: the scan then reaches the
    // terminator with len 0, which an empty word would otherwise match.
    const size_t n = word.size();
    // Words ahead of the first tag count at every level, which is why shared parameters must stand
    // before "[1]".
    bool counts = true;
    for (const char* p = list; *p;) {
        while (*p == ' ') ++p;
        // The last word has no blank after it, so a null result means the word runs to the end of
        // the string.
        const char* end = std::strchr(p, ' ');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > 2 && p[0] == '[' && p[len - 1] == ']') {
            // Each tag replaces the setting of the one before, so a parameter shared by two levels
            // is repeated under both. In kMosParams, "vmax" at level 3 is passed over under "[2]"
            // and found under "[3]", while "lambda" at level 3 is not found. atoi stops at the
            // closing bracket, so "[2]" reads as 2.
            counts = level < 0 || std::atoi(p + 1) == level;
        } else if (counts && len == n && n > 0 && std::strncmp(p, word.data(), n) == 0) {
            return true;
        }
        // Moves to the blank after this word or to the terminator, so a tag is stepped over like a
        // word and is itself never compared with the one sought.
        p += len;
    }
    return false;
}

}  // namespace

// The comparison is exact and the table's letters are lower case, so 'R' gives null where 'r'
// gives the resistor. The rows have static storage, so an element can keep the pointer for its
// whole life.
const DeviceRow* device_row(char letter) {
    for (const DeviceRow& r : kDevices) {
        if (r.letter == letter) return &r;
    }
    return nullptr;
}

// The first row listing the word wins, so a type word should belong to one row only: a second row
// with it would never be reached. Kinds with an empty models list are passed over, as the scan of
// "" ends at once.
const DeviceRow* device_row_for_model(const std::string& type) {
    for (const DeviceRow& r : kDevices) {
        if (listed(r.models, type)) return &r;
    }
    return nullptr;
}

// A level the kind does not have still accepts the untagged names: "vto" is known for a MOSFET at
// level 7. Whether the level exists is a separate question for device_has_level.
bool device_knows_param(const DeviceRow& row, const std::string& param, int level) {
    return listed(row.params, param, level);
}

bool device_has_level(const DeviceRow& row, int level) {
    // Answered before the search because untagged lists, such as the diode's, contain no "[1]" to
    // find.
    if (level == 1) return true;
    // Both brackets belong to the search text, so level 2 looks for "[2]" and cannot match a digit
    // inside a name such as "cj0" or a longer number such as "[21]". Adding a level to a kind
    // therefore takes a tag in its parameter list, even if no parameter is special to that level.
    const std::string tag = "[" + std::to_string(level) + "]";
    return std::strstr(row.params, tag.c_str()) != nullptr;
}

}  // namespace korva
