// The style sheets of a document (<style> elements): rules with simple selectors
// ("tag.class#id"), matched by specificity and order, with !important.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vexa::svg {

using TDeclarations = std::vector<std::pair<std::string, std::string>>;

class TStyleSheet {
 public:
  // Adds the rules of one sheet; at-rules and selectors that cannot be matched are skipped.
  void Add(std::string_view sheet);
  bool Empty() const { return FRules.empty(); }
  // The declarations that apply to an element, weakest first: matching normal rules by
  // specificity and order, then the element's own (its style attribute), then the important
  // rules, then its own important ones. Values carry no "!important".
  TDeclarations Apply(std::string_view tag, std::string_view id, std::string_view classText,
                      TDeclarations own) const;

 private:
  struct TRule {
    std::string Tag;  // empty: any element
    std::vector<std::string> Classes;
    std::string Id;
    int Specificity = 0;
    std::size_t Order = 0;
    TDeclarations Declarations;
  };
  static bool ParseSelector(std::string_view text, TRule& rule);
  std::vector<TRule> FRules;
  std::unordered_map<std::string, std::vector<std::size_t>> FIndex;  // "#id", ".class", tag, "" -> rules
};

// Strips a trailing "!important" from value; true when there was one.
bool TakeImportant(std::string& value);

}  // namespace vexa::svg
