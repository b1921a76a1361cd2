// Style sheets: parsing and matching.
#include "svghost/StyleSheet.h"

#include <algorithm>

#include "svghost/SvgStyle.h"

namespace vexa::svg {

namespace {

// Reads style sheets into a list of rules and works out which declarations apply to an element.
// Add strips comments, walks the blocks and has ParseSelector turn each selector into a rule,
// filed in an index under one key. Apply looks up the keys an element can have, tests each
// candidate in full, and joins the declarations from weakest to strongest. SplitImportant and
// TakeImportant separate the important declarations, which Apply places after the normal ones.
bool IsCssNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsCssSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Normal declarations to normal, important ones (without the marker) to important.
void SplitImportant(TDeclarations& normal, TDeclarations& important) {
  // Compacts in place: kept is where the next normal entry goes. An entry already in its place is
  // not moved, since moving a string onto itself may lose its contents.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < normal.size(); ++i) {
    if (TakeImportant(normal[i].second)) important.push_back(std::move(normal[i]));
    else if (kept != i) normal[kept++] = std::move(normal[i]);
    else ++kept;
  }
  // Cuts off the tail, whose entries have been moved away.
  normal.resize(kept);
}

}  // namespace

bool TakeImportant(std::string& value) {
  // Searches from the end, so an earlier exclamation mark stays part of the value. Spaces and case
  // do not matter: "red ! IMPORTANT" becomes "red". When the marker is something else, value is
  // left unchanged.
  const std::size_t bang = value.rfind('!');
  if (bang == std::string::npos) return false;
  std::string marker(Trim(std::string_view(value).substr(bang + 1)));
  for (char& c : marker) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (marker != "important") return false;
  value = std::string(Trim(std::string_view(value).substr(0, bang)));
  return true;
}

// Reads "tag.class#id" and the like; false for anything else (combinators, pseudo-classes,
// attribute tests), which the host does not apply.
bool TStyleSheet::ParseSelector(std::string_view text, TRule& rule) {
  text = Trim(text);
  // A trailing comma in a selector list produces such an empty piece.
  if (text.empty()) return false;
  std::size_t pos = 0;
  if (text[0] == '*') {
    pos = 1;
  } else {
    while (pos < text.size() && IsCssNameChar(text[pos])) ++pos;
    // Empty when the selector begins with a dot or hash, which then means any element, as the star
    // does.
    rule.Tag = std::string(text.substr(0, pos));
    if (!rule.Tag.empty()) rule.Specificity += 1;
  }
  while (pos < text.size()) {
    const char kind = text[pos];
    // A space, ">", ":" or "[" ends up here, so the whole selector is refused instead of being
    // applied too widely. The rule may be partly filled by then, so the caller must discard it.
    if (kind != '.' && kind != '#') return false;
    const std::size_t start = ++pos;
    while (pos < text.size() && IsCssNameChar(text[pos])) ++pos;
    if (pos == start) return false;
    const std::string name(text.substr(start, pos - start));
    if (kind == '.') {
      rule.Classes.push_back(name);
      // Tag counts 1, each class 10 and each id 100: "rect.a.b#c" adds up to 121.
      rule.Specificity += 10;
    } else {
      // No element has two different ids, so such a selector cannot match.
      if (!rule.Id.empty() && rule.Id != name) return false;
      rule.Id = name;
      rule.Specificity += 100;
    }
  }
  return true;
}

void TStyleSheet::Add(std::string_view sheet) {
  std::string text;
  text.reserve(sheet.size());
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
      const std::size_t end = sheet.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
      text += ' ';
      continue;
    }
    text += sheet[i];
  }
  // The end of the block opening at open, nested blocks included.
  auto blockEnd = [&](std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      else if (text[i] == '}' && --depth == 0) return i;
    }
    // An unclosed block runs to the end of the text; the callers add 1 to this, which still ends
    // their loop.
    return text.size();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsCssSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    const std::size_t open = text.find('{', pos);
    if (text[pos] == '@') {
      const std::size_t semi = text.find(';', pos);
      // A semicolon before any brace ends a statement such as "@import x;". Otherwise the rule has
      // a block, which is skipped together with the rules nested in it.
      if (semi != std::string::npos && (open == std::string::npos || semi < open)) {
        pos = semi + 1;
      } else {
        pos = open == std::string::npos ? text.size() : blockEnd(open) + 1;
      }
      continue;
    }
    if (open == std::string::npos) break;
    const std::size_t close = blockEnd(open);
    const std::string_view selectors = std::string_view(text).substr(pos, open - pos);
    const std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
    const auto declarations = ParseStyleAttribute(body);
    std::size_t start = 0;
    // The <= lets the last selector, which has no comma after it, be handled; start then goes past
    // the end and the loop stops.
    while (start <= selectors.size()) {
      std::size_t comma = selectors.find(',', start);
      if (comma == std::string_view::npos) comma = selectors.size();
      TRule rule;
      if (ParseSelector(selectors.substr(start, comma - start), rule)) {
        rule.Order = FRules.size();
        rule.Declarations = declarations;
        // Files the rule under its most selective part only. For ".a.b" the key ".a" is enough,
        // because a matching element has both classes. The prefixes keep ids, classes and tags of
        // the same name apart.
        const std::string key = !rule.Id.empty()        ? "#" + rule.Id
                                : !rule.Classes.empty() ? "." + rule.Classes.front()
                                                        : rule.Tag;
        // The index must be taken before the rule is added, while the size still equals its future
        // position.
        FIndex[key].push_back(FRules.size());
        FRules.push_back(std::move(rule));
      }
      start = comma + 1;
    }
    pos = close + 1;
  }
}

TDeclarations TStyleSheet::Apply(std::string_view tag, std::string_view id, std::string_view classText,
                                 TDeclarations own) const {
  TDeclarations ownImportant;
  SplitImportant(own, ownImportant);
  if (FRules.empty()) {
    own.insert(own.end(), ownImportant.begin(), ownImportant.end());
    return own;
  }
  std::vector<std::size_t> candidates;
  auto gather = [&](const std::string& key) {
    auto found = FIndex.find(key);
    if (found != FIndex.end()) candidates.insert(candidates.end(), found->second.begin(), found->second.end());
  };
  std::vector<std::string> classes;
  for (std::size_t pos = 0; pos < classText.size();) {
    while (pos < classText.size() && IsCssSpace(classText[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < classText.size() && !IsCssSpace(classText[pos])) ++pos;
    if (pos > start) classes.emplace_back(classText.substr(start, pos - start));
  }
  // Rules under the empty key, such as those for "*", are candidates for every element.
  gather(std::string());
  if (!tag.empty()) gather(std::string(tag));
  if (!id.empty()) gather("#" + std::string(id));
  for (const std::string& c : classes) gather("." + c);
  std::sort(candidates.begin(), candidates.end());
  // A class named twice on the element gathers the same rules twice; without this their
  // declarations would be repeated.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<const TRule*> matched;
  for (std::size_t i : candidates) {
    const TRule& r = FRules[i];
    // The index key covers only one part of the selector, so all parts are tested again here.
    if (!r.Tag.empty() && r.Tag != tag) continue;
    if (!r.Id.empty() && r.Id != id) continue;
    bool all = true;
    for (const std::string& c : r.Classes) {
      if (std::find(classes.begin(), classes.end(), c) == classes.end()) {
        all = false;
        break;
      }
    }
    if (all) matched.push_back(&r);
  }
  // The pointers into FRules stay valid because this method does not change the list. For equal
  // specificity the later rule comes later and so prevails.
  std::stable_sort(matched.begin(), matched.end(), [](const TRule* a, const TRule* b) {
    return a->Specificity != b->Specificity ? a->Specificity < b->Specificity : a->Order < b->Order;
  });
  TDeclarations all, important;
  for (const TRule* r : matched) {
    // A copy, since SplitImportant moves entries out and the stored rule must serve other elements
    // too.
    TDeclarations d = r->Declarations;
    SplitImportant(d, important);
    all.insert(all.end(), d.begin(), d.end());
  }
  // Example: with a rule "fill: red !important" and a style attribute "fill: blue", blue is listed
  // first and red after it. Only an important declaration of the element itself would come later
  // still.
  all.insert(all.end(), own.begin(), own.end());
  all.insert(all.end(), important.begin(), important.end());
  all.insert(all.end(), ownImportant.begin(), ownImportant.end());
  return all;
}

}  // namespace vexa::svg
