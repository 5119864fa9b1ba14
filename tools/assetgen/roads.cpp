#include "gen.hpp"
namespace ag {
void roadJobs(Jobs&) {}
}  // namespace ag
