// Errors of the calibration core. Each carries the French sentence shown to the
// user after the command's own sentence; callers may catch std::exception.
#pragma once

#include <stdexcept>
#include <string>

namespace karvel {

// A computation the current calibration cannot make (no usable scale, no
// entrance, a local frame at a pole).
class CalibrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments outside what a function accepts (similarity fit, UTM ranges,
// records created from badly named fields).
class InvalidInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A station name the station map does not hold; what() is the name between
// single quotes, e.g. "'7'".
class StationNotFoundError : public std::out_of_range {
 public:
  explicit StationNotFoundError(const std::string& name)
      : std::out_of_range("'" + name + "'"), name_(name) {}
  const std::string& station() const { return name_; }

 private:
  std::string name_;
};

}  // namespace karvel
