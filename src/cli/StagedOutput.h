// --output-file names a file the caller chose, often one that is there already: it is
// written under a temporary name beside it and takes the named place only when the
// conversion left something worth keeping ("Done", or stopped with a valid partial
// file). A failed run removes the temporary file and leaves the named one as it was.
#pragma once

#include <string>

namespace staged_output {

// Creates an empty file beside Final, under a name no one else holds (O_EXCL), ending
// with Final's extension so that the container is still chosen by it. Returns its path;
// throws std::runtime_error naming the reason.
std::string Create(const std::string &Final);

// Puts Temporary in Final's place, replacing what is there. Returns an empty string, or
// the reason it could not (Temporary is then removed).
std::string Commit(const std::string &Temporary, const std::string &Final);

// Removes Temporary, if it is still there.
void Discard(const std::string &Temporary);

} // namespace staged_output
