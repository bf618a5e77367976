// The HTML character entity tables: by code point for writing, by name for reading.
#include "fields/html_entities.h"

#include <algorithm>
#include <iterator>

namespace {

struct Entity {
    uint32_t codepoint;
    const char* name;
};
// Sorted by code point.
const Entity kByCodepoint[] = {
    {34, "quot"},     {38, "amp"},       {60, "lt"},        {62, "gt"},       {160, "nbsp"},
    {161, "iexcl"},   {162, "cent"},     {163, "pound"},    {164, "curren"},  {165, "yen"},
    {166, "brvbar"},  {167, "sect"},     {168, "uml"},      {169, "copy"},    {170, "ordf"},
    {171, "laquo"},   {172, "not"},      {173, "shy"},      {174, "reg"},     {175, "macr"},
    {176, "deg"},     {177, "plusmn"},   {178, "sup2"},     {179, "sup3"},    {180, "acute"},
    {181, "micro"},   {182, "para"},     {183, "middot"},   {184, "cedil"},   {185, "sup1"},
    {186, "ordm"},    {187, "raquo"},    {188, "frac14"},   {189, "frac12"},  {190, "frac34"},
    {191, "iquest"},  {192, "Agrave"},   {193, "Aacute"},   {194, "Acirc"},   {195, "Atilde"},
    {196, "Auml"},    {197, "Aring"},    {198, "AElig"},    {199, "Ccedil"},  {200, "Egrave"},
    {201, "Eacute"},  {202, "Ecirc"},    {203, "Euml"},     {204, "Igrave"},  {205, "Iacute"},
    {206, "Icirc"},   {207, "Iuml"},     {208, "ETH"},      {209, "Ntilde"},  {210, "Ograve"},
    {211, "Oacute"},  {212, "Ocirc"},    {213, "Otilde"},   {214, "Ouml"},    {215, "times"},
    {216, "Oslash"},  {217, "Ugrave"},   {218, "Uacute"},   {219, "Ucirc"},   {220, "Uuml"},
    {221, "Yacute"},  {222, "THORN"},    {223, "szlig"},    {224, "agrave"},  {225, "aacute"},
    {226, "acirc"},   {227, "atilde"},   {228, "auml"},     {229, "aring"},   {230, "aelig"},
    {231, "ccedil"},  {232, "egrave"},   {233, "eacute"},   {234, "ecirc"},   {235, "euml"},
    {236, "igrave"},  {237, "iacute"},   {238, "icirc"},    {239, "iuml"},    {240, "eth"},
    {241, "ntilde"},  {242, "ograve"},   {243, "oacute"},   {244, "ocirc"},   {245, "otilde"},
    {246, "ouml"},    {247, "divide"},   {248, "oslash"},   {249, "ugrave"},  {250, "uacute"},
    {251, "ucirc"},   {252, "uuml"},     {253, "yacute"},   {254, "thorn"},   {255, "yuml"},
    {338, "OElig"},   {339, "oelig"},    {352, "Scaron"},   {353, "scaron"},  {376, "Yuml"},
    {402, "fnof"},    {710, "circ"},     {732, "tilde"},    {913, "Alpha"},   {914, "Beta"},
    {915, "Gamma"},   {916, "Delta"},    {917, "Epsilon"},  {918, "Zeta"},    {919, "Eta"},
    {920, "Theta"},   {921, "Iota"},     {922, "Kappa"},    {923, "Lambda"},  {924, "Mu"},
    {925, "Nu"},      {926, "Xi"},       {927, "Omicron"},  {928, "Pi"},      {929, "Rho"},
    {931, "Sigma"},   {932, "Tau"},      {933, "Upsilon"},  {934, "Phi"},     {935, "Chi"},
    {936, "Psi"},     {937, "Omega"},    {945, "alpha"},    {946, "beta"},    {947, "gamma"},
    {948, "delta"},   {949, "epsilon"},  {950, "zeta"},     {951, "eta"},     {952, "theta"},
    {953, "iota"},    {954, "kappa"},    {955, "lambda"},   {956, "mu"},      {957, "nu"},
    {958, "xi"},      {959, "omicron"},  {960, "pi"},       {961, "rho"},     {962, "sigmaf"},
    {963, "sigma"},   {964, "tau"},      {965, "upsilon"},  {966, "phi"},     {967, "chi"},
    {968, "psi"},     {969, "omega"},    {977, "thetasym"}, {978, "upsih"},   {982, "piv"},
    {8194, "ensp"},   {8195, "emsp"},    {8201, "thinsp"},  {8204, "zwnj"},   {8205, "zwj"},
    {8206, "lrm"},    {8207, "rlm"},     {8211, "ndash"},   {8212, "mdash"},  {8216, "lsquo"},
    {8217, "rsquo"},  {8218, "sbquo"},   {8220, "ldquo"},   {8221, "rdquo"},  {8222, "bdquo"},
    {8224, "dagger"}, {8225, "Dagger"},  {8226, "bull"},    {8230, "hellip"}, {8240, "permil"},
    {8242, "prime"},  {8243, "Prime"},   {8249, "lsaquo"},  {8250, "rsaquo"}, {8254, "oline"},
    {8260, "frasl"},  {8364, "euro"},    {8465, "image"},   {8472, "weierp"}, {8476, "real"},
    {8482, "trade"},  {8501, "alefsym"}, {8592, "larr"},    {8593, "uarr"},   {8594, "rarr"},
    {8595, "darr"},   {8596, "harr"},    {8629, "crarr"},   {8656, "lArr"},   {8657, "uArr"},
    {8658, "rArr"},   {8659, "dArr"},    {8660, "hArr"},    {8704, "forall"}, {8706, "part"},
    {8707, "exist"},  {8709, "empty"},   {8711, "nabla"},   {8712, "isin"},   {8713, "notin"},
    {8715, "ni"},     {8719, "prod"},    {8721, "sum"},     {8722, "minus"},  {8727, "lowast"},
    {8730, "radic"},  {8733, "prop"},    {8734, "infin"},   {8736, "ang"},    {8743, "and"},
    {8744, "or"},     {8745, "cap"},     {8746, "cup"},     {8747, "int"},    {8756, "there4"},
    {8764, "sim"},    {8773, "cong"},    {8776, "asymp"},   {8800, "ne"},     {8801, "equiv"},
    {8804, "le"},     {8805, "ge"},      {8834, "sub"},     {8835, "sup"},    {8836, "nsub"},
    {8838, "sube"},   {8839, "supe"},    {8853, "oplus"},   {8855, "otimes"}, {8869, "perp"},
    {8901, "sdot"},   {8968, "lceil"},   {8969, "rceil"},   {8970, "lfloor"}, {8971, "rfloor"},
    {9001, "lang"},   {9002, "rang"},    {9674, "loz"},     {9824, "spades"}, {9827, "clubs"},
    {9829, "hearts"}, {9830, "diams"},
};

// Sorted by name (byte order).
const Entity kByName[] = {
    {198, "AElig"},    {193, "Aacute"},  {194, "Acirc"},   {192, "Agrave"},  {913, "Alpha"},
    {197, "Aring"},    {195, "Atilde"},  {196, "Auml"},    {914, "Beta"},    {199, "Ccedil"},
    {935, "Chi"},      {8225, "Dagger"}, {916, "Delta"},   {208, "ETH"},     {201, "Eacute"},
    {202, "Ecirc"},    {200, "Egrave"},  {917, "Epsilon"}, {919, "Eta"},     {203, "Euml"},
    {915, "Gamma"},    {205, "Iacute"},  {206, "Icirc"},   {204, "Igrave"},  {921, "Iota"},
    {207, "Iuml"},     {922, "Kappa"},   {923, "Lambda"},  {924, "Mu"},      {209, "Ntilde"},
    {925, "Nu"},       {338, "OElig"},   {211, "Oacute"},  {212, "Ocirc"},   {210, "Ograve"},
    {937, "Omega"},    {927, "Omicron"}, {216, "Oslash"},  {213, "Otilde"},  {214, "Ouml"},
    {934, "Phi"},      {928, "Pi"},      {8243, "Prime"},  {936, "Psi"},     {929, "Rho"},
    {352, "Scaron"},   {931, "Sigma"},   {222, "THORN"},   {932, "Tau"},     {920, "Theta"},
    {218, "Uacute"},   {219, "Ucirc"},   {217, "Ugrave"},  {933, "Upsilon"}, {220, "Uuml"},
    {926, "Xi"},       {221, "Yacute"},  {376, "Yuml"},    {918, "Zeta"},    {225, "aacute"},
    {226, "acirc"},    {180, "acute"},   {230, "aelig"},   {224, "agrave"},  {8501, "alefsym"},
    {945, "alpha"},    {38, "amp"},      {8743, "and"},    {8736, "ang"},    {39, "apos"},
    {229, "aring"},    {8776, "asymp"},  {227, "atilde"},  {228, "auml"},    {8222, "bdquo"},
    {946, "beta"},     {166, "brvbar"},  {8226, "bull"},   {8745, "cap"},    {231, "ccedil"},
    {184, "cedil"},    {162, "cent"},    {967, "chi"},     {710, "circ"},    {9827, "clubs"},
    {8773, "cong"},    {169, "copy"},    {8629, "crarr"},  {8746, "cup"},    {164, "curren"},
    {8659, "dArr"},    {8224, "dagger"}, {8595, "darr"},   {176, "deg"},     {948, "delta"},
    {9830, "diams"},   {247, "divide"},  {233, "eacute"},  {234, "ecirc"},   {232, "egrave"},
    {8709, "empty"},   {8195, "emsp"},   {8194, "ensp"},   {949, "epsilon"}, {8801, "equiv"},
    {951, "eta"},      {240, "eth"},     {235, "euml"},    {8364, "euro"},   {8707, "exist"},
    {402, "fnof"},     {8704, "forall"}, {189, "frac12"},  {188, "frac14"},  {190, "frac34"},
    {8260, "frasl"},   {947, "gamma"},   {8805, "ge"},     {62, "gt"},       {8660, "hArr"},
    {8596, "harr"},    {9829, "hearts"}, {8230, "hellip"}, {237, "iacute"},  {238, "icirc"},
    {161, "iexcl"},    {236, "igrave"},  {8465, "image"},  {8734, "infin"},  {8747, "int"},
    {953, "iota"},     {191, "iquest"},  {8712, "isin"},   {239, "iuml"},    {954, "kappa"},
    {8656, "lArr"},    {955, "lambda"},  {9001, "lang"},   {171, "laquo"},   {8592, "larr"},
    {8968, "lceil"},   {8220, "ldquo"},  {8804, "le"},     {8970, "lfloor"}, {8727, "lowast"},
    {9674, "loz"},     {8206, "lrm"},    {8249, "lsaquo"}, {8216, "lsquo"},  {60, "lt"},
    {175, "macr"},     {8212, "mdash"},  {181, "micro"},   {183, "middot"},  {8722, "minus"},
    {956, "mu"},       {8711, "nabla"},  {160, "nbsp"},    {8211, "ndash"},  {8800, "ne"},
    {8715, "ni"},      {172, "not"},     {8713, "notin"},  {8836, "nsub"},   {241, "ntilde"},
    {957, "nu"},       {243, "oacute"},  {244, "ocirc"},   {339, "oelig"},   {242, "ograve"},
    {8254, "oline"},   {969, "omega"},   {959, "omicron"}, {8853, "oplus"},  {8744, "or"},
    {170, "ordf"},     {186, "ordm"},    {248, "oslash"},  {245, "otilde"},  {8855, "otimes"},
    {246, "ouml"},     {182, "para"},    {8706, "part"},   {8240, "permil"}, {8869, "perp"},
    {966, "phi"},      {960, "pi"},      {982, "piv"},     {177, "plusmn"},  {163, "pound"},
    {8242, "prime"},   {8719, "prod"},   {8733, "prop"},   {968, "psi"},     {34, "quot"},
    {8658, "rArr"},    {8730, "radic"},  {9002, "rang"},   {187, "raquo"},   {8594, "rarr"},
    {8969, "rceil"},   {8221, "rdquo"},  {8476, "real"},   {174, "reg"},     {8971, "rfloor"},
    {961, "rho"},      {8207, "rlm"},    {8250, "rsaquo"}, {8217, "rsquo"},  {8218, "sbquo"},
    {353, "scaron"},   {8901, "sdot"},   {167, "sect"},    {173, "shy"},     {963, "sigma"},
    {962, "sigmaf"},   {8764, "sim"},    {9824, "spades"}, {8834, "sub"},    {8838, "sube"},
    {8721, "sum"},     {8835, "sup"},    {185, "sup1"},    {178, "sup2"},    {179, "sup3"},
    {8839, "supe"},    {223, "szlig"},   {964, "tau"},     {8756, "there4"}, {952, "theta"},
    {977, "thetasym"}, {8201, "thinsp"}, {254, "thorn"},   {732, "tilde"},   {215, "times"},
    {8482, "trade"},   {8657, "uArr"},   {250, "uacute"},  {8593, "uarr"},   {251, "ucirc"},
    {249, "ugrave"},   {168, "uml"},     {978, "upsih"},   {965, "upsilon"}, {252, "uuml"},
    {8472, "weierp"},  {958, "xi"},      {253, "yacute"},  {165, "yen"},     {255, "yuml"},
    {950, "zeta"},     {8205, "zwj"},    {8204, "zwnj"},
};

} // namespace

const char* XoHtmlEntityNameOf(uint32_t codepoint) {
    auto found =
        std::lower_bound(std::begin(kByCodepoint), std::end(kByCodepoint), codepoint,
                         [](const Entity& entity, uint32_t value) { return entity.codepoint < value; });
    return found != std::end(kByCodepoint) && found->codepoint == codepoint ? found->name : nullptr;
}

uint32_t XoHtmlEntityCodepointOf(std::string_view name) {
    auto found =
        std::lower_bound(std::begin(kByName), std::end(kByName), name,
                         [](const Entity& entity, std::string_view value) { return entity.name < value; });
    return found != std::end(kByName) && found->name == name ? found->codepoint : 0;
}
