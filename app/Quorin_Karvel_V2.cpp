// The program's entry point: check the image facility, then run the window under
// a crash handler that writes a log, shows what it can and ends with status 1.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/app_main.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  if (!karvel::image_facility_available()) {
    std::cerr << karvel::image_facility_missing_message() << std::endl;
    return 1;
  }
  const std::string started_as = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  try {
    karvel::run_application();
    return 0;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    const karvel::ErrorReport report = karvel::describe_error(error);
    std::filesystem::path log_path;
    try {
      log_path = karvel::_write_runtime_error_log(error, started_as);
    } catch (...) {
      // The log could not be written: no box, both errors on the error output.
      std::cerr << "Traceback complet :\n" << karvel::error_report_text(report);
      std::cerr << "\nPendant le traitement de cette erreur, une autre est survenue :\n"
                << karvel::error_report_text(karvel::describe_error(std::current_exception()));
      return 1;
    }
    karvel::show_startup_error_box(report.message, log_path);
    std::cerr << "Traceback complet :\n" << karvel::error_report_text(report);
    return 1;
  }
}
