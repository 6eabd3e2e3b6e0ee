// kestrane.exe /v: the service that owns the control objects, takes the
// control system's command on its pipe and keeps a watcher in every session.
#pragma once

#include <cstdint>

// Run by the service manager; from anywhere else it ends with exit code 2.
int RunService();
