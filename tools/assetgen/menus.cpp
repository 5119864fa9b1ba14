#include "gen.hpp"
namespace ag {
void menuJobs(Jobs&) {}
}  // namespace ag
