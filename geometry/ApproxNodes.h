// The polyline of one segment's approximation, stored compactly: the two ends as given, the
// inner nodes of a subdivision (whole units of 1/10000 mm) in 32 bits each while they fit.
// Reading a node gives exactly the double the subdivision computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "geometry/VexaGeometry.h"

namespace vexa {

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
  TNodeSimple operator[](std::size_t i) const {
    if (i == 0) return FEnds[0];
    if (i + 1 == FCount) return FEnds[1];
    if (FIsWide) return FInner.Wide[i - 1];
    return TNodeSimple{static_cast<double>(FInner.Units[2 * (i - 1)]) / 10000,
                       static_cast<double>(FInner.Units[2 * (i - 1) + 1]) / 10000};
  }
  TNodeSimple front() const { return (*this)[0]; }
  TNodeSimple back() const { return (*this)[FCount - 1]; }

  // Walks the nodes by value.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TNodeSimple;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TNodeSimple;
    const_iterator() = default;
    const_iterator(const TApproxNodes* List, std::size_t Index) : FList(List), FIndex(Index) {}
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
    const TApproxNodes* FList = nullptr;
    std::size_t FIndex = 0;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, FCount); }

  // Same nodes, whatever the storage.
  friend bool operator==(const TApproxNodes& a, const TApproxNodes& b);

  void clear();
  // First, the inner nodes in units of 1/10000 mm (x, y pairs), Last.
  void AssignUnits(const TNodeSimple& First, const std::int64_t* Units, std::size_t InnerCount,
                   const TNodeSimple& Last);
  // Node i = v (i < size()).
  void Set(std::size_t i, const TNodeSimple& v);
  // The nodes as a plain list (Out is replaced).
  void CopyTo(std::vector<TNodeSimple>& Out) const;

 private:
  std::size_t InnerCount() const { return FCount > 2 ? FCount - 2 : 0; }
  // Inner nodes as doubles from here on.
  void Widen();
  void Free();

  TNodeSimple FEnds[2]{};
  union {
    std::int32_t* Units;  // inner nodes (x, y) while they fit in 32 bits
    TNodeSimple* Wide;    // inner nodes otherwise
  } FInner{nullptr};
  std::uint32_t FCount = 0;
  bool FIsWide = false;
};

}  // namespace vexa
