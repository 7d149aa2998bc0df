// Signals whose default action would end the host where a failed call is the better answer.
#pragma once

namespace nuvik::shell {

// A write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG, which the file facility
// reports as a failed write, instead of SIGXFSZ ending the process. The web view's own processes
// inherit the setting.
void ignore_file_size_signal();

}  // namespace nuvik::shell
