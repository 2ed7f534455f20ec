// Turning an errno into a Status.
#include "base/status.h"

#include <cstring>

Status posixError(std::string_view context, int errorNumber) {
  std::string message(context);
  message += ": ";
  message += std::strerror(errorNumber);
  return Status::error(std::move(message));
}
