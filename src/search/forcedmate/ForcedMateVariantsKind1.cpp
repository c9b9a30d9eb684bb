// The registry's rows of kind 1 (checks with mate-in-one threats and the exceptions).
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ChecksThreats>();
