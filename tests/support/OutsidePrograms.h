// The outside programs the tests start, as listed with their Debian packages in
// scripts/outside-programs.txt. A test starts a program by its bare name only through
// this list, so that a program the install script does not bring cannot slip in, and a
// missing one fails with the package that brings it.
//
//   if (const std::string why = testing_support::OutsideProgramMissing("dbus-daemon"); !why.empty())
//       FAIL() << why;
#pragma once

#include <string>

namespace testing_support {

// The Debian package that brings the program, or "" when the list does not name it.
std::string OutsideProgramPackage(const std::string &Program);

// Why the program cannot be started: not in the list, or not found on PATH (naming its
// package and the install script); "" when it can.
std::string OutsideProgramMissing(const std::string &Program);

} // namespace testing_support
