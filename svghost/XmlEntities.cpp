// The prolog of an XML document and its internal entities.
#include "svghost/XmlEntities.h"

#include <algorithm>

namespace vexa::svg {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes from 0x80 up count as name characters, so UTF-8 names pass whole without being decoded.
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Needs pos <= text.size(), because substr throws beyond that; a prefix cut short by the end of
// the text compares unequal.
bool StartsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
  return text.substr(pos, prefix.size()) == prefix;
}

void SkipSpace(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsXmlSpace(text[pos])) ++pos;
}

// Moves pos past the next occurrence of end; false when there is none.
bool SkipPast(std::string_view text, std::size_t& pos, std::string_view end) {
  // When end is missing, pos stays where it was.
  const std::size_t found = text.find(end, pos);
  if (found == std::string_view::npos) return false;
  pos = found + end.size();
  return true;
}

// Moves pos past the '>' that ends a declaration, quoted text skipped; false when none.
bool SkipDeclaration(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c == '"' || c == '\'') {
      // A quoted '>' must not end the declaration: in <!ENTITY a "x>y"> only the second one does.
      const std::size_t close = text.find(c, pos);
      if (close == std::string_view::npos) return false;
      pos = close + 1;
    } else if (c == '>') {
      return true;
    }
  }
  return false;
}

std::string ReadName(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && IsNameChar(text[pos])) ++pos;
  return std::string(text.substr(start, pos - start));
}

// pos at the character after "<!ENTITY".
bool ReadEntity(std::string_view text, std::size_t& pos, TXmlProlog& prolog) {
  SkipSpace(text, pos);
  // Parameter entities are passed over unrecorded; only general ones reach the prolog.
  if (pos < text.size() && text[pos] == '%') return SkipDeclaration(text, pos);  // parameter entity
  TXmlProlog::TEntity entity;
  entity.Name = ReadName(text, pos);
  SkipSpace(text, pos);
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
    const char quote = text[pos++];
    const std::size_t close = text.find(quote, pos);
    if (close == std::string_view::npos) return false;
    entity.Value = std::string(text.substr(pos, close - pos));
    pos = close + 1;
  } else {
    // No literal follows the name, so the value lies elsewhere. The identifiers after it, quoted
    // ones included, are consumed by the SkipDeclaration below.
    entity.IsExternal = true;
  }
  if (!entity.Name.empty()) prolog.Entities.push_back(std::move(entity));
  return SkipDeclaration(text, pos);
}

// pos after '['; ends after the matching ']'.
bool ReadInternalSubset(std::string_view text, std::size_t& pos, TXmlProlog& prolog) {
  while (pos < text.size()) {
    SkipSpace(text, pos);
    if (pos >= text.size()) return false;
    if (text[pos] == ']') {
      ++pos;
      return true;
    }
    bool ok = true;
    // The specific openings are tested before the plain '<', since a comment or processing
    // instruction may hold a lone quote or a '>' that SkipDeclaration would misread. Every branch
    // that succeeds moves pos forward, so the loop ends.
    if (StartsWith(text, pos, "<!--")) ok = SkipPast(text, pos, "-->");
    else if (StartsWith(text, pos, "<?")) ok = SkipPast(text, pos, "?>");
    else if (StartsWith(text, pos, "<!ENTITY")) ok = ReadEntity(text, pos += 8, prolog);
    else if (text[pos] == '<') ok = SkipDeclaration(text, pos);
    else if (text[pos] == '%') ok = SkipPast(text, pos, ";");
    else ++pos;
    if (!ok) return false;
  }
  return false;
}

bool IsPredefined(std::string_view name) {
  return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

}  // namespace

TXmlProlog ScanXmlProlog(std::string_view text) {
  TXmlProlog prolog;
  // A UTF-8 byte order mark takes three bytes and is not part of the markup.
  std::size_t pos = StartsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
  while (true) {
    SkipSpace(text, pos);
    if (pos >= text.size()) return prolog;
    bool ok = true;
    if (StartsWith(text, pos, "<?")) {
      ok = SkipPast(text, pos, "?>");
    } else if (StartsWith(text, pos, "<!--")) {
      ok = SkipPast(text, pos, "-->");
    } else if (StartsWith(text, pos, "<!DOCTYPE")) {
      pos += 9;
      // Quoted identifiers and the bracketed subset are consumed whole, so a '>' inside them does
      // not end the document type.
      while (ok && pos < text.size() && text[pos] != '>') {
        const char c = text[pos++];
        if (c == '"' || c == '\'') ok = SkipPast(text, pos, std::string_view(&c, 1));
        else if (c == '[') ok = ReadInternalSubset(text, pos, prolog);
      }
      ok = ok && pos < text.size();
      // At the end of the text this leaves pos one past it, which is harmless because ok is then
      // false and the function returns before using pos.
      ++pos;
    } else {
      // Anything but a start tag here leaves RootStart at npos.
      if (text[pos] == '<' && pos + 1 < text.size() && IsNameStart(text[pos + 1])) prolog.RootStart = pos;
      return prolog;
    }
    // Entities gathered before the malformed part are still returned.
    if (!ok) return prolog;
  }
}

TEntityTable::TEntityTable(const std::vector<TXmlProlog::TEntity>& entities) {
  for (const auto& e : entities) {
    // Leaving these out of FValues makes Expand copy &lt; and the like unchanged, even when the
    // document redeclares them.
    if (IsPredefined(e.Name)) continue;
    if (e.IsExternal) {
      FExternal.push_back(e.Name);
      continue;
    }
    FValues.emplace(e.Name, e.Value);  // the first declaration binds
  }
}

// The total runs over the table's whole life and counts nested substitutions too. With a = "xx"
// and b = "&a;&a;", the first &b; costs 2 + 2 + 4 = 8, and each later one costs 4.
void TEntityTable::Charge(std::size_t characters) {
  FProduced += characters;
  if (FProduced > kMaxSvgEntityExpansion) {
    throw EExpansion{"entity references expand to more than " + std::to_string(kMaxSvgEntityExpansion) + " characters", true};
  }
}

// The name must be a key of FValues. Each value is expanded once and kept in FDone; the returned
// reference survives later insertions, as unordered_map never moves its elements.
const std::string& TEntityTable::Expanded(const std::string& name) {
  auto done = FDone.find(name);
  if (done != FDone.end()) return done->second;
  // FBusy is the chain of entities being expanded, so indirect cycles are caught as well: a to b
  // to a throws on the second a.
  if (std::find(FBusy.begin(), FBusy.end(), name) != FBusy.end()) {
    throw EExpansion{"the entity \"" + name + "\" references itself", false};
  }
  FBusy.push_back(name);
  std::string value = Expand(FValues.at(name));
  FBusy.pop_back();
  return FDone.emplace(name, std::move(value)).first->second;
}

std::string TEntityTable::Expand(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    // Without a further complete reference, the rest is appended as it stands after the loop.
    if (amp == std::string_view::npos) break;
    const std::size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) break;
    const std::string name(text.substr(amp + 1, semi - amp - 1));
    auto found = FValues.find(name);
    if (found == FValues.end()) {
      out.append(text.substr(pos, semi + 1 - pos));
    } else {
      out.append(text.substr(pos, amp - pos));
      const std::string& value = Expanded(name);
      // Charged before appending, so out never grows by a value that breaks the limit.
      Charge(value.size());
      out += value;
    }
    pos = semi + 1;
  }
  out.append(text.substr(pos));
  return out;
}

bool TEntityTable::HasMarkupReference(std::string_view text) const {
  for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
    const std::size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) return false;
    auto found = FValues.find(std::string(text.substr(amp + 1, semi - amp - 1)));
    // An '&' counts as markup because a nested reference could bring in a '<'; the nested value
    // itself is not looked up, so a value holding just &amp; also gives true.
    if (found != FValues.end() && found->second.find_first_of("<&") != std::string::npos) return true;
  }
  return false;
}

}  // namespace vexa::svg
