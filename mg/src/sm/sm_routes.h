// Which unpacker and handler take each event that a layer sends to the
// stack manager.
#pragma once

#include <utility>

#include "zlq_mg/zlq_mg.h"

namespace zlq {

struct SmRoute {
  Event event;
  S16 (*unpack)(Pst* pst, Buffer* mBuf);  // frees or hands on mBuf
};

// A view of a constant table of routes.
class SmRoutes {
 public:
  template <std::size_t N>
  constexpr SmRoutes(const SmRoute (&table)[N]) : begin_(table), end_(table + N) {}
  constexpr const SmRoute* begin() const { return begin_; }
  constexpr const SmRoute* end() const { return end_; }

 private:
  const SmRoute* begin_;
  const SmRoute* end_;
};

SmRoutes hiRoutes();
SmRoutes mgRoutes();
SmRoutes muRoutes();

}  // namespace zlq
