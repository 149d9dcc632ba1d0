#pragma once
// The number of threads the process may keep busy at once: the CPUs of its affinity mask (what
// `nproc` reports, so a process restricted by taskset or a container's CPU set sees its own
// share), or std::thread::hardware_concurrency where the mask cannot be read; at least 1.
// Every part that runs work on threads (the exchange's worker pool, Fit's parallel designs)
// takes its count from here, so that they share one budget instead of each taking the machine.
int processThreadBudget();
