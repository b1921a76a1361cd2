// The polyline of one segment's approximation, stored compactly. Its ends are the segment's
// anchors, stored once, until an anchor changes before the next approximation; the inner nodes
// of a subdivision (whole units of 1/10000 mm) take 32 bits each while they fit. Reading a
// node gives exactly the double the subdivision computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "geometry/VexaGeometry.h"

namespace vexa {

// The storage, held by a segment; its nodes are read through TApproxNodeList.
class TApproxNodes {
 public:
  TApproxNodes() = default;
  TApproxNodes(const TApproxNodes& Other);
  TApproxNodes& operator=(const TApproxNodes& Other);
  TApproxNodes(TApproxNodes&& Other) noexcept;
  TApproxNodes& operator=(TApproxNodes&& Other) noexcept;
  ~TApproxNodes() { Free(); }

  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  // Node i (i < size()) of a segment whose anchors are Start and End.
  TNodeSimple At(std::size_t i, const TNodeSimple& Start, const TNodeSimple& End) const {
    if (FMode == TMode::All) return FStore.Wide[i];
    if (i == 0) return Start;
    if (i + 1 == FCount) return End;
    if (FMode == TMode::Wide) return FStore.Wide[i - 1];
    return TNodeSimple{static_cast<double>(FStore.Units[2 * (i - 1)]) / 10000,
                       static_cast<double>(FStore.Units[2 * (i - 1) + 1]) / 10000};
  }

  void clear();
  // The anchors, then the inner nodes in units of 1/10000 mm (x, y pairs), then the anchors' end.
  void AssignUnits(const std::int64_t* Units, std::size_t InnerCount);
  // Keeps the present ends as the polyline's own: called before an anchor changes.
  void KeepEnds(const TNodeSimple& Start, const TNodeSimple& End);
  // Node i = v (i < size()).
  void Set(std::size_t i, const TNodeSimple& v, const TNodeSimple& Start, const TNodeSimple& End);

 private:
  enum class TMode : std::uint8_t { Units, Wide, All };
  std::size_t InnerCount() const { return FCount > 2 ? FCount - 2 : 0; }
  std::size_t StoredNodes() const { return FMode == TMode::All ? FCount : InnerCount(); }
  // Inner nodes as doubles from here on.
  void Widen();
  void Free();

  union {
    std::int32_t* Units;  // inner nodes (x, y) while they fit in 32 bits
    TNodeSimple* Wide;    // inner nodes otherwise, or every node once the ends are its own
  } FStore{nullptr};
  std::uint32_t FCount = 0;
  TMode FMode = TMode::Units;
};

// The nodes of one segment's approximation, read by value.
class TApproxNodeList {
 public:
  TApproxNodeList(const TApproxNodes& Nodes, const TNodeSimple& Start, const TNodeSimple& End)
      : FNodes(&Nodes), FStart(Start), FEnd(End) {}

  std::size_t size() const { return FNodes->size(); }
  bool empty() const { return FNodes->empty(); }
  TNodeSimple operator[](std::size_t i) const { return FNodes->At(i, FStart, FEnd); }
  TNodeSimple front() const { return (*this)[0]; }
  TNodeSimple back() const { return (*this)[size() - 1]; }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TNodeSimple;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TNodeSimple;
    const_iterator() = default;
    const_iterator(const TApproxNodeList& List, std::size_t Index) : FList(&List), FIndex(Index) {}
    TNodeSimple operator*() const { return (*FList)[FIndex]; }
    TNodeSimple operator[](difference_type n) const { return (*FList)[FIndex + static_cast<std::size_t>(n)]; }
    const_iterator& operator++() { ++FIndex; return *this; }
    const_iterator operator++(int) { const_iterator c = *this; ++FIndex; return c; }
    const_iterator& operator--() { --FIndex; return *this; }
    const_iterator operator--(int) { const_iterator c = *this; --FIndex; return c; }
    const_iterator& operator+=(difference_type n) { FIndex += static_cast<std::size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { FIndex -= static_cast<std::size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.FIndex) - static_cast<difference_type>(b.FIndex);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.FIndex == b.FIndex; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.FIndex <=> b.FIndex; }

   private:
    const TApproxNodeList* FList = nullptr;
    std::size_t FIndex = 0;
  };
  // The iterators refer to this list object.
  const_iterator begin() const { return const_iterator(*this, 0); }
  const_iterator end() const { return const_iterator(*this, size()); }

  // Same nodes, whatever the storage.
  friend bool operator==(const TApproxNodeList& a, const TApproxNodeList& b);
  // The nodes as a plain list (Out is replaced).
  void CopyTo(std::vector<TNodeSimple>& Out) const;

 private:
  const TApproxNodes* FNodes;
  TNodeSimple FStart;
  TNodeSimple FEnd;
};

}  // namespace vexa
