// What an XML document declares before its root element: where the root starts and the
// internal entities of its document type, expanded on use with a bound on their size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa::svg {

// Most characters that entity references may produce in one document.
constexpr std::size_t kMaxSvgEntityExpansion = std::size_t(16) << 20;

// Offset of the root element's '<' (npos when the text has none) and the general entities the
// internal subset declares, in order: name and literal value (external ones: IsExternal).
struct TXmlProlog {
  struct TEntity {
    std::string Name;
    std::string Value;
    bool IsExternal = false;
  };
  std::size_t RootStart = std::string_view::npos;
  std::vector<TEntity> Entities;
};

// Reads the declaration, comments, processing instructions and document type before the root.
TXmlProlog ScanXmlProlog(std::string_view text);

// The internal entities of a document. Expand replaces their references (recursively) and
// leaves the predefined ones, character references and unknown names as they are.
class TEntityTable {
 public:
  // Failure while expanding: a cycle or more than kMaxSvgEntityExpansion characters.
  struct EExpansion {
    std::string Reason;
    bool LimitExceeded;
  };
  explicit TEntityTable(const std::vector<TXmlProlog::TEntity>& entities);
  bool Empty() const { return FValues.empty(); }
  // Throws EExpansion.
  std::string Expand(std::string_view text);
  // True when text references an internal entity whose value holds markup.
  bool HasMarkupReference(std::string_view text) const;
  // Names of external entities, which are never read.
  const std::vector<std::string>& External() const { return FExternal; }

 private:
  const std::string& Expanded(const std::string& name);
  void Charge(std::size_t characters);
  std::unordered_map<std::string, std::string> FValues;  // literal values
  std::unordered_map<std::string, std::string> FDone;    // fully expanded values
  std::vector<std::string> FBusy;
  std::vector<std::string> FExternal;
  std::size_t FProduced = 0;
};

}  // namespace vexa::svg
