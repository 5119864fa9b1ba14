#include "gen.hpp"
namespace ag {
void musicJobs(Jobs&, const std::string&) {}
}  // namespace ag
