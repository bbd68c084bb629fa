// A module's table of one kind of object, named by three-word handles as the
// module hands them out. A handle is {serial, kind tag, module tag}; serials
// are never reused, so a handle of a closed object (or of another kind, or of
// another module) finds nothing. The first word is never all ones, which the
// host reserves for "no object".
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "octvc1/oct_types.h"

namespace dspsim {

enum class ObjectKind : uint32_t {
  kLink = 1,
  kGateway,
  kLocalHost,
  kForwarder,
  kTerm,
  kRtpSession,
  kFile,
};

inline constexpr uint32_t kHandleKindTag = 0x5A000000u;

template <class T>
class ObjectTable {
 public:
  ObjectTable(ObjectKind kind, uint32_t module_tag) : kind_(kind), module_tag_(module_tag) {}

  tOCTVC1_HANDLE Add(T object) {
    uint32_t serial = next_serial_++;
    objects_.emplace(serial, std::move(object));
    return Handle(serial);
  }
  T* Find(const tOCTVC1_HANDLE& h) {
    if (!Ours(h)) return nullptr;
    auto it = objects_.find(h.aulHandle[0]);
    return it == objects_.end() ? nullptr : &it->second;
  }
  bool Remove(const tOCTVC1_HANDLE& h) { return Ours(h) && objects_.erase(h.aulHandle[0]) == 1; }
  void Clear() { objects_.clear(); }
  size_t size() const { return objects_.size(); }

  tOCTVC1_HANDLE Handle(uint32_t serial) const {
    return tOCTVC1_HANDLE{{serial, kHandleKindTag | static_cast<uint32_t>(kind_), module_tag_}};
  }
  template <class F>
  void ForEach(F&& f) {
    for (auto& [serial, object] : objects_) f(Handle(serial), object);
  }
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& [serial, object] : objects_) f(Handle(serial), object);
  }
  template <class Pred>
  void RemoveIf(Pred&& pred) {
    for (auto it = objects_.begin(); it != objects_.end();)
      it = pred(it->second) ? objects_.erase(it) : std::next(it);
  }

 private:
  bool Ours(const tOCTVC1_HANDLE& h) const {
    return h.aulHandle[1] == (kHandleKindTag | static_cast<uint32_t>(kind_)) && h.aulHandle[2] == module_tag_;
  }

  ObjectKind kind_;
  uint32_t module_tag_;
  uint32_t next_serial_ = 1;
  std::map<uint32_t, T> objects_;
};

inline bool SameHandle(const tOCTVC1_HANDLE& a, const tOCTVC1_HANDLE& b) {
  return a.aulHandle[0] == b.aulHandle[0] && a.aulHandle[1] == b.aulHandle[1] &&
         a.aulHandle[2] == b.aulHandle[2];
}

}  // namespace dspsim
