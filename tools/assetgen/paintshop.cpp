#include "gen.hpp"
namespace ag {
void paintshopJobs(Jobs&) {}
}  // namespace ag
