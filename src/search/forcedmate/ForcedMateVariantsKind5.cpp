// The registry's rows of kind 5 ("#2").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInTwo>();
