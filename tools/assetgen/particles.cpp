#include "gen.hpp"
namespace ag {
void particleJobs(Jobs&) {}
}  // namespace ag
