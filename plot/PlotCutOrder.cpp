// Cut order and start points of the plot job.
#include "plot/PlotCutOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/NumberRules.h"
#include "plot/NearestPointTree.h"

namespace vexa {

bool SortFailed = false;

namespace {

constexpr double Pi = std::numbers::pi;

struct TXY {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

// Points a record really holds (PointCount, never more than the list).
std::int32_t PointsOf(const TCMXOneRecord& r) {
  return std::max<std::int32_t>(0, std::min<std::int32_t>(r.PointCount, static_cast<std::int32_t>(r.Point.size())));
}

// A record without points has nowhere to start or end; the origin stands in.
TXY FirstPoint(const TCMXOneRecord& r) {
  if (PointsOf(r) == 0) return {};
  return {r.Point[0].X, r.Point[0].Y};
}

TXY LastPoint(const TCMXOneRecord& r) {
  const std::int32_t n = PointsOf(r);
  if (n == 0) return {};
  return {r.Point[static_cast<std::size_t>(n - 1)].X, r.Point[static_cast<std::size_t>(n - 1)].Y};
}

const TCMXOneRecord& Record(std::int32_t index) { return PlotJob.Sbp[static_cast<std::size_t>(index)]; }
TCMXOneRecord& MutableRecord(std::int32_t index) { return PlotJob.Sbp[static_cast<std::size_t>(index)]; }

double Distance(const TXY& from, const TXY& to) {
  const double dx = static_cast<double>(to.X) / 10000.0 - static_cast<double>(from.X) / 10000.0;
  const double dy = static_cast<double>(to.Y) / 10000.0 - static_cast<double>(from.Y) / 10000.0;
  return std::sqrt(dx * dx + dy * dy);
}

// Length of P0 -> P1 in mm.
double SegmentMM(const TPoint& p0, const TPoint& p1) {
  const double dx = (static_cast<double>(p1.X) - static_cast<double>(p0.X)) / 10000.0;
  const double dy = (static_cast<double>(p1.Y) - static_cast<double>(p0.Y)) / 10000.0;
  return std::sqrt(dx * dx + dy * dy);
}

// Rotates a closed point list so that it starts at P[c] (0 < c < n - 1): the duplicate start
// point is dropped and the new closing point added.
void RotateClosed(TCMXOneRecord& r, std::int32_t c) {
  const std::int32_t n = PointsOf(r);
  // P[c] .. P[n-1], P[1] .. P[c], where P[n-1] equals P[0]: P[0] .. P[n-2] turned to start at
  // P[c], closed with P[c].
  r.Point.resize(static_cast<std::size_t>(n));
  std::rotate(r.Point.begin(), r.Point.begin() + c, r.Point.end() - 1);
  r.Point[static_cast<std::size_t>(n - 1)] = r.Point[0];
  r.PointCount = n;
}

void AppendPoint(TCMXOneRecord& r, const TPoint& p) {
  r.Point.resize(static_cast<std::size_t>(PointsOf(r)));
  if (r.Point.capacity() == r.Point.size()) FitPointRoom(r, true);
  r.Point.push_back(p);
  r.PointCount = static_cast<std::int32_t>(r.Point.size());
}

// A point in mm, as the travel distance reads it.
using TXYmm = TNearestPointTree::TPointXY;

TXYmm InMM(const TXY& p) { return {static_cast<double>(p.X) / 10000.0, static_cast<double>(p.Y) / 10000.0}; }

// The travel distance from a record's last point to another's first point, both in mm.
double TravelMM(const TXYmm& from, const TXYmm& to) {
  const double dx = to.X - from.X;
  const double dy = to.Y - from.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// A band made ready for its greedy chain: the members' first points in a 2-d tree, and their
// last points, each read once.
class TBandStarts {
 public:
  void Prepare(const std::vector<std::int32_t>& members) {
    FTree.reset();
    FStarts.clear();
    FLasts.clear();
    for (const std::int32_t r : members) {
      const TXY first = FirstPoint(Record(r));
      FStarts.push_back({static_cast<double>(first.X), static_cast<double>(first.Y)});
      FLasts.push_back(LastPoint(Record(r)));
    }
    FTree.emplace(FStarts);
  }

  // The chain from (px, py), left at the last point of the last choice: each step picks the
  // member whose first point is nearest (squared distance in internal units, which doubles
  // hold exactly), the later member on equal distance.
  std::vector<std::int32_t> Chain(const std::vector<std::int32_t>& members, std::int64_t& px, std::int64_t& py) {
    std::vector<std::int32_t> chain;
    chain.reserve(members.size());
    FTaken.assign(members.size(), 0);
    const std::int32_t n = static_cast<std::int32_t>(members.size());
    std::int32_t pick = -1;
    for (std::int32_t step = 0; step < n; ++step) {
      const double qx = static_cast<double>(px), qy = static_cast<double>(py);
      auto dist = [qx, qy](double x, double y) {
        const double dx = x - qx;
        const double dy = y - qy;
        return dx * dx + dy * dy;
      };
      // The member after the last pick is often the nearest: starting from it, the search
      // leaves out more of the tree, and it still finds every point at least as near. It
      // begins where the last pick was.
      double best = std::numeric_limits<double>::infinity();
      const std::int32_t last = pick;
      const std::int32_t guess = pick + 1;
      pick = -1;
      if (guess < n && !FTaken[static_cast<std::size_t>(guess)]) {
        pick = guess;
        best = dist(FStarts[static_cast<std::size_t>(guess)].X, FStarts[static_cast<std::size_t>(guess)].Y);
      }
      auto offer = [&best, &pick](std::int32_t member, double d) {
        if (d < best || (d == best && member > pick)) {
          best = d;
          pick = member;
        }
      };
      if (last < 0) {
        FTree->Search(qx, qy, best, dist, offer);
      } else {
        FTree->SearchFrom(last, qx, qy, best, dist, offer);
      }
      FTree->Remove(pick);
      FTaken[static_cast<std::size_t>(pick)] = 1;
      chain.push_back(members[static_cast<std::size_t>(pick)]);
      px = FLasts[static_cast<std::size_t>(pick)].X;
      py = FLasts[static_cast<std::size_t>(pick)].Y;
    }
    return chain;
  }

 private:
  std::vector<TNearestPointTree::TPointXY> FStarts;
  std::vector<TXY> FLasts;
  std::vector<std::uint8_t> FTaken;
  std::optional<TNearestPointTree> FTree;
};

// Stable sort of (band, record) pairs by band: a count per band where the bands between the
// first and the last are few, a merge sort where they are not.
template <typename K>
void StableSortByBand(std::vector<std::pair<K, std::int32_t>>& keyed) {
  if (keyed.empty()) return;
  const auto [low, high] = std::minmax_element(keyed.begin(), keyed.end(),
                                               [](const auto& a, const auto& b) { return a.first < b.first; });
  const K first = low->first;
  const double span = static_cast<double>(high->first) - static_cast<double>(first);
  if (!(span <= 2.0 * static_cast<double>(keyed.size()) + 1024)) {
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return;
  }
  // Bands are whole numbers, so a band's distance from the first one is its slot.
  std::vector<std::size_t> begin(static_cast<std::size_t>(span) + 2, 0);
  for (const auto& e : keyed) ++begin[static_cast<std::size_t>(e.first - first) + 1];
  for (std::size_t b = 1; b < begin.size(); ++b) begin[b] += begin[b - 1];
  std::vector<std::pair<K, std::int32_t>> sorted(keyed.size());
  for (const auto& e : keyed) sorted[begin[static_cast<std::size_t>(e.first - first)]++] = e;
  keyed.swap(sorted);
}

// Stable sort by band: the same order as swapping neighbours whose bands are out of order.
void SortByBands() {
  const double h = PlotLayout.BlockHeight;
  const std::int32_t count = CutOrder.Count;
  std::vector<std::pair<double, std::int32_t>> keyed(static_cast<std::size_t>(count));
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
    keyed[static_cast<std::size_t>(k - 1)] = {std::trunc(static_cast<double>(Record(r).PointRect.Bottom) / h), r};
  }
  StableSortByBand(keyed);
  for (std::int32_t k = 1; k <= count; ++k) CutOrder.Item[static_cast<std::size_t>(k)] = keyed[static_cast<std::size_t>(k - 1)].second;
}

void SortOptimized() {
  const std::int64_t h = Trunc(PlotLayout.BlockHeight);
  // A band height below one unit gives no bands to sort into; the order stays.
  if (h <= 0) return;
  const std::int32_t count = CutOrder.Count;
  const std::int64_t lastBand = static_cast<std::int64_t>(JobRect.Top) / h;

  // Records grouped by band, bands ascending, CutOrder's order inside a band.
  std::vector<std::pair<std::int64_t, std::int32_t>> keyed;
  keyed.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
    const std::int64_t band = static_cast<std::int64_t>(Record(r).PointRect.Bottom) / h;
    // Records outside the bands 0 .. lastBand belong to no band.
    if (band >= 0 && band <= lastBand) keyed.emplace_back(band, r);
  }
  StableSortByBand(keyed);

  // Where each band begins in keyed, and the end.
  std::vector<std::size_t> bands;
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].first != keyed[i - 1].first) bands.push_back(i);
  bands.push_back(keyed.size());

  // The chain carries its position from band to band; the bands' trees are built on the cores
  // ahead of it, in runs of bands of a few thousand records: the threads that wait for room are
  // woken for every few runs made ready, not for every few bands.
  constexpr std::size_t RunRecords = 4096;
  std::vector<std::size_t> runs = {0};  // the first band of each run, then the band count
  for (std::size_t b = 0, size = 0; b + 1 < bands.size(); ++b) {
    size += bands[b + 1] - bands[b];
    if (size >= RunRecords || b + 2 == bands.size()) {
      runs.push_back(b + 1);
      size = 0;
    }
  }
  std::vector<std::int32_t> newOrder;
  newOrder.reserve(keyed.size());
  std::int64_t px = 0, py = 0;
  std::vector<std::pair<std::size_t, std::size_t>> rings;  // where a band's chain lies in newOrder, and its size
  struct TSlot {
    std::vector<std::vector<std::int32_t>> Members;  // by band of the run
    std::vector<TBandStarts> Starts;
  };
  constexpr std::size_t Ahead = 8;
  std::vector<TSlot> slots(Ahead);
  ParallelOrdered(
      runs.size() - 1, Ahead,
      [&](std::size_t run, std::size_t slot) {
        TSlot& s = slots[slot];
        const std::size_t first = runs[run], bandCount = runs[run + 1] - first;
        s.Members.resize(bandCount);
        s.Starts.resize(bandCount);
        for (std::size_t j = 0; j < bandCount; ++j) {
          std::vector<std::int32_t>& members = s.Members[j];
          members.clear();
          for (std::size_t i = bands[first + j]; i < bands[first + j + 1]; ++i) members.push_back(keyed[i].second);
          if (members.size() > 2) s.Starts[j].Prepare(members);
        }
      },
      [&](std::size_t, std::size_t slot) {
        TSlot& s = slots[slot];
        for (std::size_t j = 0; j < s.Members.size(); ++j) {
          const std::vector<std::int32_t>& members = s.Members[j];
          if (members.size() <= 2) {
            newOrder.insert(newOrder.end(), members.begin(), members.end());
          } else {
            const std::vector<std::int32_t> chain = s.Starts[j].Chain(members, px, py);
            if (chain.size() < static_cast<std::size_t>(RelocationLimit)) rings.emplace_back(newOrder.size(), chain.size());
            newOrder.insert(newOrder.end(), chain.begin(), chain.end());
          }
        }
      });
  // The next band's chain starts where this one's chain ended, whatever the relocation makes of
  // it: the bands' rings are relocated afterwards, each on its own, in place.
  ParallelFor(
      rings.size(),
      [&](std::size_t k) {
        const auto [at, size] = rings[k];
        const auto first = newOrder.begin() + static_cast<std::ptrdiff_t>(at);
        const std::vector<std::int32_t> ring = OptimizeRing(std::vector<std::int32_t>(first, first + static_cast<std::ptrdiff_t>(size)));
        std::copy(ring.begin(), ring.end(), first);
      },
      1, 2);

  // The new order must hold every record of the old one exactly once (a record listed twice
  // fails too).
  bool same = static_cast<std::int32_t>(newOrder.size()) == count;
  if (same) {
    // 0 not in the old order, 1 in it, 2 already placed.
    std::vector<std::uint8_t> state(static_cast<std::size_t>(PlotJob.SbpCount) + 1, 0);
    for (std::int32_t k = 1; k <= count; ++k) {
      const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
      if (r >= 0 && r <= PlotJob.SbpCount) state[static_cast<std::size_t>(r)] = 1;
    }
    for (const std::int32_t r : newOrder) {
      if (r < 0 || r > PlotJob.SbpCount || state[static_cast<std::size_t>(r)] != 1) {
        same = false;
        break;
      }
      state[static_cast<std::size_t>(r)] = 2;
    }
  }
  if (!same) {
    SortFailed = true;
    return;
  }
  for (std::int32_t k = 1; k <= count; ++k) CutOrder.Item[static_cast<std::size_t>(k)] = newOrder[static_cast<std::size_t>(k - 1)];
}

// Angle of a segment taken into 0 .. 2pi.
double PositiveAngle(const TPoint& a, const TPoint& b) {
  double u = SegmentAngle(a.X, a.Y, b.X, b.Y);
  if (u < 0) u += 2 * Pi;
  return u;
}

TXYmm PointMM(const TPoint& p) { return {static_cast<double>(p.X) / 10000.0, static_cast<double>(p.Y) / 10000.0}; }

// Records the cut order lists more than once (2) or once (1). A record cut again starts from
// where its earlier cut left it, so its starts are chosen and applied one after the other; the
// others' starts are chosen in cut order and applied afterwards, each record on its own.
std::vector<std::uint8_t> CutTimes() {
  std::vector<std::uint8_t> times(PlotJob.Sbp.size(), 0);
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) {
    std::uint8_t& t = times[static_cast<std::size_t>(CutOrder.Item[static_cast<std::size_t>(k)])];
    t = static_cast<std::uint8_t>(std::min(t + 1, 2));
  }
  return times;
}

// The start of a closed record: its list turned to start at point C (when C > 0), then with
// Shift its first point moved to Start and Start appended.
struct TStartChoice {
  bool Chosen = false;
  std::int32_t C = 0;
  bool Shift = false;
  TPoint Start;
};

void ApplyStart(TCMXOneRecord& r, const TStartChoice& s) {
  if (s.C > 0) RotateClosed(r, s.C);
  if (s.Shift) {
    r.Point[0] = s.Start;
    AppendPoint(r, s.Start);
  }
}

// What the choice of one cut-order entry needs, worked out ahead of it: a record cut more than
// once is chosen on its points when its turn comes (Later); one whose effect on what follows
// does not depend on the choice gives it here (Fixed: Leaving, or nothing with Keeps); a closed
// record of three points or more has its Edges values in the list.
struct TStartEntry {
  enum TKind : std::uint8_t { Later, Fixed, Closed };
  TKind Kind = Later;
  bool Keeps = false;
  std::int32_t Edges = 0;
  double Leaving = 0;  // by angle: the reference after it
  TXYmm Last;          // by distance: the position after it
};

// The starts are chosen block by block of the cut order: a block's entries are worked out on
// the cores ahead of the choice, which carries its state from record to record.
constexpr std::size_t StartBlock = 256;

// Values(record, list) returns the entry of a record cut once and puts its values into list;
// Choose(index, entry, values, choice) then makes the choice of each entry, on this thread, in
// cut order, and returns the values after its own. Finally each chosen start is applied,
// records on their own.
template <typename T, typename V, typename C>
void ChooseStartsInOrder(V&& Values, C&& Choose) {
  const std::vector<std::uint8_t> times = CutTimes();
  std::vector<TStartChoice> choices(PlotJob.Sbp.size());
  const std::size_t count = static_cast<std::size_t>(std::max(CutOrder.Count, 0));
  const std::size_t blocks = (count + StartBlock - 1) / StartBlock;
  const std::size_t window = 2 * UsableCores() + 2;
  struct TSlot {
    std::vector<TStartEntry> Entries;
    std::vector<T> Values;
  };
  std::vector<TSlot> slots(std::min(window, std::max<std::size_t>(blocks, 1)));
  ParallelOrdered(
      blocks, window,
      [&](std::size_t b, std::size_t slot) {
        TSlot& s = slots[slot];
        s.Entries.clear();
        s.Values.clear();
        for (std::size_t k = b * StartBlock + 1; k <= std::min(count, (b + 1) * StartBlock); ++k) {
          const std::int32_t index = CutOrder.Item[k];
          s.Entries.push_back(times[static_cast<std::size_t>(index)] == 1 ? Values(Record(index), s.Values) : TStartEntry{});
        }
      },
      [&](std::size_t b, std::size_t slot) {
        const TSlot& s = slots[slot];
        const T* values = s.Values.data();
        const TStartEntry* entry = s.Entries.data();
        for (std::size_t k = b * StartBlock + 1; k <= std::min(count, (b + 1) * StartBlock); ++k) {
          const std::int32_t index = CutOrder.Item[k];
          values = Choose(index, *entry++, values, choices[static_cast<std::size_t>(index)]);
        }
      });
  ParallelFor(choices.size(), [&choices](std::size_t r) {
    if (choices[r].Chosen) ApplyStart(MutableRecord(static_cast<std::int32_t>(r)), choices[r]);
  });
}

// Appends count values to a list, Make(i) giving value i: written in place, not pushed one by
// one (the lists take every edge of the job).
template <typename T, typename M>
void AppendMade(std::vector<T>& list, std::int32_t count, M&& Make) {
  const std::size_t at = list.size();
  list.resize(at + static_cast<std::size_t>(count));
  T* out = list.data() + at;
  for (std::int32_t i = 0; i < count; ++i) out[i] = Make(i);
}

// Whether a record cut once is closed with three points or more: its start is chosen from
// values worked out ahead.
bool ChosenAhead(const TCMXOneRecord& r) { return PointsOf(r) >= 3 && IsClosedRecord(r); }

// The edge of a closed record of n >= 3 points whose direction (Angle(i), 0 .. 2pi) is
// nearest the reference, the first one on a tie.
template <typename A>
std::int32_t NearestDirection(std::int32_t n, double reference, A&& Angle) {
  std::int32_t c = 0;
  double best = 2147483647.0;
  for (std::int32_t i = 0; i <= n - 2; ++i) {
    const double delta = std::fabs(AngleDelta(reference, Angle(i)));
    if (delta < best) {
      best = delta;
      c = i;
    }
  }
  return c;
}

// One edge of a closed record: its direction (worked out ahead, near the exact one) and its
// first point.
struct TEdge {
  double Angle;
  TPoint From;
};

// Two doubles worked on at once: the serial choices compare every edge or point of a record
// with one value, and each lane gives the bits the same steps give one at a time.
using TLanes = double __attribute__((vector_size(16)));
using TLaneMask = std::int64_t __attribute__((vector_size(16)));

inline TLanes Lanes(double v) { return TLanes{v, v}; }

// |AngleDelta(a, b)| of two directions b, with a already taken into 0 .. 2pi: the same steps.
inline TLanes AngleDistances(TLanes b, TLanes a) {
  const TLanes twoPi = Lanes(2 * Pi);
  b = b < Lanes(0) ? b + twoPi : b;
  TLanes r = b - a;
  r = r > Lanes(Pi) ? r - twoPi : r;
  r = r < Lanes(-Pi) ? r + twoPi : r;
  return reinterpret_cast<TLanes>(reinterpret_cast<TLaneMask>(r) & TLaneMask{INT64_MAX, INT64_MAX});
}

// atan(t) for 0 <= t <= 1 within 2e-9: a polynomial in t * t.
double NearAtan(double t) {
  static constexpr double C[] = {0.9999999975460191,   -0.3333328229550798,   0.19998230640316705,
                                 -0.1426157367979971,  0.10940198962953307,   -0.08372063942366381,
                                 0.057463557761536777, -0.030717508827052598, 0.010680719409265294,
                                 -0.0017437011365473154};
  // Evaluated in pairs (powers s, s^2, s^4, s^8) rather than term by term: the terms of one
  // edge do not wait on each other. Its rounding differs from Horner's by far less than 2e-9.
  const double s = t * t;
  const double s2 = s * s;
  const double s4 = s2 * s2;
  const double low = (C[0] + C[1] * s) + s2 * (C[2] + C[3] * s);
  const double high = (C[4] + C[5] * s) + s2 * (C[6] + C[7] * s);
  return t * (low + s4 * (high + s4 * (C[8] + C[9] * s)));
}

// The direction of a segment as PositiveAngle gives it, within 1e-8 and without its atan.
double NearPositiveAngle(const TPoint& a, const TPoint& b) {
  const std::int64_t dx = static_cast<std::int64_t>(b.X) - a.X;
  const std::int64_t dy = static_cast<std::int64_t>(b.Y) - a.Y;
  if (dx == 0 || dy == 0) return PositiveAngle(a, b);
  const double ax = std::fabs(static_cast<double>(dx));
  const double ay = std::fabs(static_cast<double>(dy));
  const double u = ay <= ax ? NearAtan(ay / ax) : Pi / 2 - NearAtan(ax / ay);
  double v = dx > 0 ? (dy > 0 ? u : -u) : (dy > 0 ? Pi - u : u - Pi);
  if (v < 0) v += 2 * Pi;
  return v;
}

// The edge NearestDirection picks on the exact directions, found from directions worked out
// ahead (Edges[i].Angle within 1e-8 of PositiveAngle, so each difference to the reference is
// within that of its exact value): an edge more than Window above the smallest difference cannot
// be the nearest, and the few others are told apart by their exact directions (a single one
// needs none). Worked out ahead, the directions cost no atan per edge.
std::int32_t NearestDirectionAhead(std::int32_t n, double reference, const TEdge* edges) {
  constexpr double Window = 2e-7;
  constexpr std::int32_t Most = 16;
  const std::int32_t m = n - 1;
  const TLanes a = Lanes(reference < 0 ? reference + 2 * Pi : reference);
  // Edges i and i + 1 (an odd last edge twice).
  auto pair = [edges, m, a](std::int32_t i) {
    return AngleDistances(TLanes{edges[i].Angle, edges[i + 1 < m ? i + 1 : i].Angle}, a);
  };
  TLanes least = Lanes(2147483647.0);
  for (std::int32_t i = 0; i < m; i += 2) {
    const TLanes d = pair(i);
    least = d < least ? d : least;
  }
  const TLanes limit = Lanes(std::min(least[0], least[1]) + Window);
  auto exact = [edges, n](std::int32_t i) { return PositiveAngle(edges[i].From, edges[i + 1 < n - 1 ? i + 1 : 0].From); };
  std::int32_t candidate[Most];
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < m; i += 2) {
    const TLaneMask near = pair(i) <= limit;
    if (!(near[0] | near[1])) continue;
    for (std::int32_t k = 0; k < 2 && i + k < m; ++k) {
      if (!near[k]) continue;
      if (count == Most) return NearestDirection(n, reference, exact);
      candidate[count++] = i + k;
    }
  }
  if (count == 1) return candidate[0];
  std::int32_t c = -1;
  double exactBest = 2147483647.0;
  for (std::int32_t k = 0; k < count; ++k) {
    const double d = std::fabs(AngleDelta(reference, exact(candidate[k])));
    if (d < exactBest) {
      exactBest = d;
      c = candidate[k];
    }
  }
  return c;
}

// The start of a closed record of n points by angle on its edge c (0 unless n >= 3), from its
// points (At(i)).
template <typename P>
TStartChoice StartByAngle(std::int32_t n, std::int32_t c, P&& At) {
  TStartChoice s;
  s.C = c;
  if (s.C >= n - 1) s.C = 0;
  if (n > 1) {
    const TPoint p0 = At(s.C);
    const TPoint p1 = At(s.C + 1);
    if (SegmentMM(p0, p1) > 1.0) {
      // E and G are whole units: halving an odd E leaves G / E just below one half.
      const std::int64_t e = SegmentLength(p0.X, p0.Y, p1.X, p1.Y) + 1;
      const std::int64_t g = std::min<std::int64_t>(e / 2, 50000);
      const double ge = static_cast<double>(g);
      const double ee = static_cast<double>(e);
      s.Shift = true;
      s.Start.X = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.X) + (static_cast<double>(p1.X) - static_cast<double>(p0.X)) * ge / ee));
      s.Start.Y = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.Y) + (static_cast<double>(p1.Y) - static_cast<double>(p0.Y)) * ge / ee));
    }
  }
  s.Chosen = s.C > 0 || s.Shift;
  return s;
}

// The direction of the last segment of a closed record of n >= 3 points (At(i)) once its
// start s is applied.
template <typename P>
double LeavingDirection(std::int32_t n, const TStartChoice& s, P&& At) {
  TPoint a, b;
  if (s.Shift) {
    a = At(s.C > 0 ? s.C : n - 1);
    b = s.Start;
  } else if (s.C > 0) {
    // The list runs P[c] .. P[n - 1], P[1] .. P[c]; before P[c] comes P[c - 1] (P[n - 1],
    // which equals P[0], when c is 1).
    a = At(s.C - 1);
    b = At(s.C);
  } else {
    a = At(n - 2);
    b = At(n - 1);
  }
  return SegmentAngle(a.X, a.Y, b.X, b.Y);
}

double LastDirection(const TCMXOneRecord& r, double reference) {
  const std::int32_t n = PointsOf(r);
  if (n < 2) return reference;
  const TPoint& a = r.Point[static_cast<std::size_t>(n - 2)];
  const TPoint& b = r.Point[static_cast<std::size_t>(n - 1)];
  return SegmentAngle(a.X, a.Y, b.X, b.Y);
}


// The edges of a closed record of three points or more, appended to a list.
void AppendEdges(std::vector<TEdge>& edges, const TCMXOneRecord& r) {
  const TPoint* P = r.Point.data();
  AppendMade(edges, PointsOf(r) - 1, [P](std::int32_t i) { return TEdge{NearPositiveAngle(P[i], P[i + 1]), P[i]}; });
}

// Point i of a closed record of n points from its edges: the closing point P[n - 1] equals P[0].
struct TEdgePoints {
  const TEdge* Edges;
  std::int32_t N;
  TPoint operator()(std::int32_t i) const { return Edges[i < N - 1 ? i : 0].From; }
};

// The start by angle of a record whose earlier cut already chose one: on its points as they are
// now, applied at once. Returns the direction after it.
double TurnAgainByAngle(TCMXOneRecord& r, double reference) {
  if (IsClosedRecord(r)) {
    const TPoint* P = r.Point.data();
    const std::int32_t n = PointsOf(r);
    const std::int32_t c = n >= 3 ? NearestDirection(n, reference, [P](std::int32_t i) { return PositiveAngle(P[i], P[i + 1]); }) : 0;
    ApplyStart(r, StartByAngle(n, c, [P](std::int32_t i) { return P[i]; }));
  }
  return LastDirection(r, reference);
}

// With a fixed reference (the first entry's aside) no start depends on another record's: the
// records cut once are chosen and turned on the cores; the cuts of a record cut again follow one
// another in cut order.
void StartPointsByFixedAngle(double first, double fixed) {
  const std::vector<std::uint8_t> times = CutTimes();
  const std::size_t count = static_cast<std::size_t>(std::max(CutOrder.Count, 0));
  ParallelFor(count, [&times, first, fixed](std::size_t k) {
    const std::int32_t index = CutOrder.Item[k + 1];
    TCMXOneRecord& r = MutableRecord(index);
    if (times[static_cast<std::size_t>(index)] != 1 || !ChosenAhead(r)) return;
    thread_local std::vector<TEdge> edges;
    edges.clear();
    AppendEdges(edges, r);
    const std::int32_t n = PointsOf(r);
    const TStartChoice s =
        StartByAngle(n, NearestDirectionAhead(n, k == 0 ? first : fixed, edges.data()), TEdgePoints{edges.data(), n});
    if (s.Chosen) ApplyStart(r, s);
  });
  for (std::size_t k = 1; k <= count; ++k) {
    const std::int32_t index = CutOrder.Item[k];
    if (times[static_cast<std::size_t>(index)] > 1) TurnAgainByAngle(MutableRecord(index), k == 1 ? first : fixed);
  }
}

void StartPointsByAngle() {
  double reference = PlotParams.RotateAxis ? 0.0 : Pi / 2;
  const std::int32_t mode = PlotParams.ChangeFirstPointAngleCombo;
  if (mode == 1 || mode == 2) {
    StartPointsByFixedAngle(reference, mode == 1 ? 0.0 : Pi / 2);
    return;
  }
  // Otherwise each start follows the direction the record before left the knife in.
  ChooseStartsInOrder<TEdge>(
      [](const TCMXOneRecord& r, std::vector<TEdge>& edges) {
        TStartEntry e;
        if (ChosenAhead(r)) {
          e.Kind = TStartEntry::Closed;
          e.Edges = PointsOf(r) - 1;
          AppendEdges(edges, r);
          return e;
        }
        // Open, or closed with fewer than three points: nothing changes.
        e.Kind = TStartEntry::Fixed;
        e.Keeps = PointsOf(r) < 2;
        e.Leaving = LastDirection(r, 0);
        return e;
      },
      [&](std::int32_t index, const TStartEntry& e, const TEdge* edges, TStartChoice& choice) {
        double leaving = reference;
        if (e.Kind == TStartEntry::Closed) {
          const std::int32_t n = e.Edges + 1;
          const TEdgePoints at{edges, n};
          const TStartChoice s = StartByAngle(n, NearestDirectionAhead(n, reference, edges), at);
          leaving = LeavingDirection(n, s, at);
          choice = s;
          edges += e.Edges;
        } else if (e.Kind == TStartEntry::Fixed) {
          if (!e.Keeps) leaving = e.Leaving;
        } else {
          leaving = TurnAgainByAngle(MutableRecord(index), reference);
        }
        reference = leaving;
        return edges;
      });
}

// The point of a closed record of n >= 3 points (P[i] in mm, i < n - 1) nearest (px, py), the
// first one on a tie: the smallest squared distance two points at a time, then the first point
// at it.
std::int32_t NearestPoint(std::int32_t n, double px, double py, const TXYmm* P) {
  const std::int32_t m = n - 1;
  const TLanes x = Lanes(px), y = Lanes(py);
  auto pair = [P, m, x, y](std::int32_t i) {
    const std::int32_t j = i + 1 < m ? i + 1 : i;
    const TLanes dx = TLanes{P[i].X, P[j].X} - x;
    const TLanes dy = TLanes{P[i].Y, P[j].Y} - y;
    return dx * dx + dy * dy;
  };
  TLanes least = Lanes(2147483647.0);
  for (std::int32_t i = 0; i < m; i += 2) {
    const TLanes d = pair(i);
    least = d < least ? d : least;
  }
  const double best = std::min(least[0], least[1]);
  for (std::int32_t i = 0; i < m; i += 2) {
    const TLanes d = pair(i);
    if (d[0] == best) return i;
    if (d[1] == best) return i + 1;
  }
  return 0;
}

void StartPointsByDistance() {
  TXYmm position;  // mm
  ChooseStartsInOrder<TXYmm>(
      [](const TCMXOneRecord& r, std::vector<TXYmm>& points) {
        TStartEntry e;
        const std::int32_t n = PointsOf(r);
        if (ChosenAhead(r)) {
          e.Kind = TStartEntry::Closed;
          e.Edges = n - 1;
          const TPoint* P = r.Point.data();
          AppendMade(points, e.Edges, [P](std::int32_t i) { return PointMM(P[i]); });
          return e;
        }
        e.Kind = TStartEntry::Fixed;
        e.Keeps = n == 0;
        if (n > 0) e.Last = PointMM(r.Point[static_cast<std::size_t>(n - 1)]);
        return e;
      },
      [&](std::int32_t index, const TStartEntry& e, const TXYmm* points, TStartChoice& s) {
        if (e.Kind == TStartEntry::Closed) {
          s.C = NearestPoint(e.Edges + 1, position.X, position.Y, points);
          s.Chosen = s.C > 0;
          // Turned to start at P[c], the list ends there too; unturned it ends at P[n - 1],
          // which equals P[0].
          position = points[s.C];
          points += e.Edges;
        } else if (e.Kind == TStartEntry::Fixed) {
          if (!e.Keeps) position = e.Last;
        } else {
          TCMXOneRecord& r = MutableRecord(index);
          const std::int32_t n = PointsOf(r);
          if (IsClosedRecord(r) && n >= 3) {
            std::vector<TXYmm> own(static_cast<std::size_t>(n - 1));
            for (std::int32_t i = 0; i < n - 1; ++i) own[static_cast<std::size_t>(i)] = PointMM(r.Point[static_cast<std::size_t>(i)]);
            const std::int32_t c = NearestPoint(n, position.X, position.Y, own.data());
            if (c > 0) RotateClosed(r, c);
          }
          if (PointsOf(r) > 0) position = PointMM(r.Point[static_cast<std::size_t>(PointsOf(r) - 1)]);
        }
        return points;
      });
}

}  // namespace

// ---------------------------------------------------------------------------------------------

// A few points at most are appended: room for them, not a doubled list per record.
std::size_t PointRoom(bool appends) { return appends ? 8 : 0; }

void FitPointRoom(TCMXOneRecord& record, bool appends) {
  const std::size_t room = record.Point.size() + PointRoom(appends);
  if (record.Point.capacity() == room) return;
  std::vector<TPoint> fitted;
  fitted.reserve(room);
  fitted.assign(record.Point.begin(), record.Point.end());
  record.Point.swap(fitted);
}

bool IsClosedRecord(const TCMXOneRecord& record) {
  const std::int32_t n = PointsOf(record);
  if (n == 0) return false;
  const TPoint& a = record.Point[0];
  const TPoint& b = record.Point[static_cast<std::size_t>(n - 1)];
  return a.X == b.X && a.Y == b.Y;
}

double TravelDistance(std::int32_t a, std::int32_t b) { return Distance(LastPoint(Record(a)), FirstPoint(Record(b))); }

void InitCutOrder() {
  StartPD = true;
  SortFailed = false;
  JobRect = EmptyJobRect();

  static constexpr double Quality[5] = {25, 50, 100, 500, 1000};
  const std::int32_t q = std::clamp<std::int32_t>(PlotParams.CurveQualityCombo, 0, 4);
  PlotParams.CurveQualityVal = Quality[q] / 1000.0;

  std::int64_t total = 0;
  for (std::int32_t g = 1; g <= ColorOrder.Count && static_cast<std::size_t>(g) < ColorOrder.Item.size(); ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    if (group.Enable) total += std::max<std::int32_t>(0, group.ShapeCount);
  }
  CutOrder.Count = 0;
  CutOrder.Item.assign(1, 0);
  CutOrder.Item.reserve(static_cast<std::size_t>(total) + 1);
  for (std::int32_t g = 1; g <= ColorOrder.Count && static_cast<std::size_t>(g) < ColorOrder.Item.size(); ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    if (!group.Enable) continue;
    for (std::int32_t s = 1; s <= group.ShapeCount && static_cast<std::size_t>(s) < group.Shape.size(); ++s) {
      const std::int32_t r = group.Shape[static_cast<std::size_t>(s)];
      // A group entry naming no record would be read by every later step; it is left out.
      if (r < 1 || r > PlotJob.SbpCount || static_cast<std::size_t>(r) >= PlotJob.Sbp.size()) continue;
      CutOrder.Item.push_back(r);
      ++CutOrder.Count;
    }
  }
}

void SortCutOrder() {
  if (CutOrder.Count <= 1 || !(PlotLayout.BlockHeight > 0)) return;
  switch (PlotParams.SortCombo) {
    case 1: SortByBands(); break;
    case 2: SortOptimized(); break;
    default: break;
  }
}

std::vector<std::int32_t> GreedyChain(const std::vector<std::int32_t>& members, std::int64_t& px, std::int64_t& py) {
  TBandStarts band;
  band.Prepare(members);
  return band.Chain(members, px, py);
}

std::vector<std::int32_t> OptimizeRing(const std::vector<std::int32_t>& chain) {
  const std::int32_t n = static_cast<std::int32_t>(chain.size());
  // A ring that is not relocated reads back as the chain it was made of.
  if (n <= 2 || n >= RelocationLimit) return chain;
  auto at = [n](std::int32_t k) { return ((k % n) + n) % n; };
  std::vector<TGreedOrder> ring(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t next = at(k + 1);
    TGreedOrder& e = ring[static_cast<std::size_t>(k)];
    e.Curr = {k, chain[static_cast<std::size_t>(k)], false, 0};
    e.Next = {next, chain[static_cast<std::size_t>(next)], false,
              TravelDistance(chain[static_cast<std::size_t>(k)], chain[static_cast<std::size_t>(next)])};
  }
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t prev = at(k - 1);
    ring[static_cast<std::size_t>(k)].Prev = {prev, chain[static_cast<std::size_t>(prev)], false,
                                              ring[static_cast<std::size_t>(prev)].Next.Dist};
  }

  constexpr double Blocked = 2147483647.0;
  // Every entry keeps its record, so its end points are read once.
  std::vector<TXYmm> firsts(static_cast<std::size_t>(n)), lasts(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    const TCMXOneRecord& r = Record(chain[static_cast<std::size_t>(k)]);
    firsts[static_cast<std::size_t>(k)] = InMM(FirstPoint(r));
    lasts[static_cast<std::size_t>(k)] = InMM(LastPoint(r));
  }
  const TNearestPointTree ends(lasts);
  for (std::int32_t qi = 0; qi < n; ++qi) {
    TGreedOrder& q = ring[static_cast<std::size_t>(qi)];
    const double kd = q.Prev.Dist;
    const double ld = q.Next.Dist;
    const double m = std::min(kd, ld);
    // The accepted entry whose last point is nearest q's first point, strictly below m, the
    // first entry on a tie.
    double mv = m;
    std::int32_t vi = -1;
    const TXYmm start = firsts[static_cast<std::size_t>(qi)];
    ends.Search(
        start.X, start.Y, mv, [start](double x, double y) { return TravelMM({x, y}, start); },
        [&](std::int32_t i, double d) {
          if (!(d < mv || (d == mv && vi >= 0 && i < vi))) return;
          const TGreedOrder& e = ring[static_cast<std::size_t>(i)];
          if (e.Curr.CMX == q.Curr.CMX || e.Curr.CMX == q.Next.CMX || e.Curr.CMX == q.Prev.CMX) return;
          if (e.Next.Locked && e.Prev.Locked) return;
          mv = d;
          vi = i;
        });
    if (vi < 0) continue;
    const TGreedOrder v = ring[static_cast<std::size_t>(vi)];
    const double c = v.Prev.Locked ? Blocked : TravelDistance(v.Prev.CMX, q.Curr.CMX);
    const double d = v.Next.Locked ? Blocked : TravelDistance(v.Next.CMX, q.Curr.CMX);
    const double o = TravelDistance(q.Next.CMX, q.Prev.CMX);
    const double pv = v.Prev.Dist;
    const double qv = v.Next.Dist;
    const double a = pv + mv + d;
    const double b = c + mv + qv;
    const double best = a > b ? b : a;
    if (!(kd + ld + pv + qv > o + best || mv < std::max(kd, ld) / 10)) continue;

    const TGreedRec qPrev = q.Prev;
    const TGreedRec qNext = q.Next;
    ring[static_cast<std::size_t>(qPrev.ShN)].Next = {qNext.ShN, qNext.CMX, false, o};
    ring[static_cast<std::size_t>(qNext.ShN)].Prev = {qPrev.ShN, qPrev.CMX, false, o};
    std::int32_t ai, bi;
    double da, db;
    if (a > b) {
      ai = v.Prev.ShN;
      bi = vi;
      da = c;
      db = mv;
    } else {
      ai = vi;
      bi = v.Next.ShN;
      da = mv;
      db = d;
    }
    TGreedOrder& ea = ring[static_cast<std::size_t>(ai)];
    TGreedOrder& eb = ring[static_cast<std::size_t>(bi)];
    TGreedOrder& eq = ring[static_cast<std::size_t>(qi)];
    ea.Next = {qi, eq.Curr.CMX, true, da};
    eq.Prev = {ai, ea.Curr.CMX, true, da};
    eq.Next = {bi, eb.Curr.CMX, true, db};
    eb.Prev = {qi, eq.Curr.CMX, true, db};
  }

  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  std::int32_t e = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    order.push_back(ring[static_cast<std::size_t>(e)].Curr.CMX);
    e = ring[static_cast<std::size_t>(e)].Next.ShN;
  }
  return order;
}

void ChooseStartPoints() {
  switch (PlotParams.ChangeFirstPointCombo) {
    case 1: StartPointsByAngle(); break;
    case 2: StartPointsByDistance(); break;
    default: break;
  }
}

namespace {
// The closing overlap's preconditions.
bool OverlapApplies() {
  return PlotLayout.PassCount <= 1 && PlotParams.CloseCurve && PlotParams.CloseCurveVal > 0;
}
}  // namespace

bool StartPointsAppend() { return PlotParams.ChangeFirstPointCombo == 1 || OverlapApplies(); }

void AddClosingOverlap() {
  const double overlap = PlotParams.CloseCurveVal;
  if (!OverlapApplies()) return;
  // Each record runs past its own start: the order of the visits changes nothing, and records
  // are done several at a time.
  const std::vector<std::int32_t> stored = OrderedInStorage();
  EachStoredRecordInParallel(stored.data(), stored.size(), [overlap](std::int32_t index) {
    TCMXOneRecord& r = MutableRecord(index);
    const std::int32_t n = PointsOf(r);
    if (n <= 1 || !IsClosedRecord(r)) return;
    double a = 0;
    for (std::int32_t j = 0; j <= n - 2; ++j) {
      const TPoint p0 = r.Point[static_cast<std::size_t>(j)];
      const TPoint p1 = r.Point[static_cast<std::size_t>(j + 1)];
      const double h = SegmentMM(p0, p1);
      if (a + h >= overlap) {
        TPoint p = p0;
        p.X = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.X) + (static_cast<double>(p1.X) - static_cast<double>(p0.X)) * (overlap - a) / h));
        p.Y = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.Y) + (static_cast<double>(p1.Y) - static_cast<double>(p0.Y)) * (overlap - a) / h));
        AppendPoint(r, p);
        break;
      }
      AppendPoint(r, p1);
      a = a + h;
      if (a * 1.1 > overlap) break;
    }
  });
}

}  // namespace vexa
