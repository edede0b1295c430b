/*
 * Collects warnings about an XML document's tags and attributes, each with its line, but only
 * while mKeep is set. vocabulary names attributes and child elements outside the given lists. real
 * and whole read numeric attributes and warn when the text is not wholly a number or does not fit
 * an int, yet still return the value read. texts gives the kept warnings ordered by line.
 */
#include "xml/xml_slips.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace norvane {
namespace xml {

namespace {

bool among(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* known : words) {
        if (word == known) return true;
    }
    return false;
}

// Whether the conversion that stopped at end took the whole text, blank space around it aside.
bool wholeText(const char* text, const char* end) {
    // An end still at the start means nothing was converted ("abc"); trailing blanks such as "3
    // \n" are still accepted.
    if (end == text) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    return *end == '\0';
}

std::string attributeOf(const XmlTag& tag, const char* name) {
    return std::string("attribute '") + name + "' of " + tag.name();
}

} // namespace

void Slips::warn(const XmlTag& tag, const std::string& text) { warn(tag.line(), text); }

void Slips::warn(int line, const std::string& text) {
    if (mKeep) mWarnings.emplace_back(line, text);
}

void Slips::vocabulary(const XmlTag& tag, IteratorConst children, std::initializer_list<const char*> attributes,
                       std::initializer_list<const char*> tags) {
    // With keeping off, the attribute and child scans are skipped entirely.
    if (!mKeep) return;
    for (const auto& attribute : tag.attributes()) {
        if (!among(attribute.first, attributes))
            warn(tag, "unknown attribute '" + attribute.first + "' of " + tag.name());
    }
    while (++children) {
        if (children->kind() == XmlTag::Element && !among(children->name(), tags))
            warn(*children.operator->(), "unknown tag '" + children->name() + "' in " + tag.name());
    }
}

double Slips::real(const XmlTag& tag, const char* name, const char* fallback) {
    const std::string& given = tag.getAttribute(name);
    // An empty attribute reads the fallback text; an empty text warns of nothing and reads 0.
    const char* text = given.empty() ? fallback : given.c_str();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*text && !wholeText(text, end)) {
        char read[32];
        std::snprintf(read, sizeof(read), "%g", value);
        warn(tag, attributeOf(tag, name) + " is not a number: '" + text + "', read as " + read);
    }
    return value;
}

int Slips::whole(const XmlTag& tag, const char* name, int base) {
    const std::string& text = tag.getAttribute(name);
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(text.c_str(), &end, base);
    // A long wider than int is clamped: "3000000000" reads as INT_MAX, so value differs from read
    // and the out-of-range warning is given.
    const int value = read > INT_MAX ? INT_MAX : read < INT_MIN ? INT_MIN : int(read);
    if (!text.empty() && !wholeText(text.c_str(), end))
        warn(tag, attributeOf(tag, name) + " is not a whole number: '" + text + "', read as " + std::to_string(value));
    else if (value != read || (errno == ERANGE && (read == LONG_MAX || read == LONG_MIN)))
        warn(tag, attributeOf(tag, name) + " is out of range: '" + text + "', read as " + std::to_string(value));
    return value;
}

std::vector<std::string> Slips::texts() const {
    std::vector<std::pair<int, std::string>> sorted = mWarnings;
    // A stable sort keeps warnings of the same line in the order they were given.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (const auto& warning : sorted) texts.push_back("line " + std::to_string(warning.first) + ": " + warning.second);
    return texts;
}

} // namespace xml
} // namespace norvane
