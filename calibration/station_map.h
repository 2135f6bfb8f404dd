// The station map: station name -> image position, kept in insertion order.
//
// Order matters to the user: the project file lists stations in the order they
// were created, and the export choosers offer them in that order. Assigning an
// existing name keeps its place; erasing a name keeps the order of the others.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calibration/records.h"

namespace karvel {

class StationMap {
 public:
  using value_type = std::pair<std::string, Point>;
  using const_iterator = std::vector<value_type>::const_iterator;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  bool contains(const std::string& name) const { return index_.count(name) != 0; }

  // The position of `name`, or none when the map does not hold it.
  std::optional<Point> find(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return entries_[it->second].second;
  }

  // Sets the position of `name`: a new name goes last, a known one keeps its place.
  void set(const std::string& name, Point position) {
    auto it = index_.find(name);
    if (it != index_.end()) {
      entries_[it->second].second = position;
      return;
    }
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, position);
  }

  // Removes `name` if present; returns whether it was.
  bool erase(const std::string& name) {
    auto it = index_.find(name);
    if (it == index_.end()) return false;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }

  void clear() {
    entries_.clear();
    index_.clear();
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }

  friend bool operator==(const StationMap& a, const StationMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<value_type> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace karvel
