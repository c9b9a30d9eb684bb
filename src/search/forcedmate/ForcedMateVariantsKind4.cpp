// The registry's rows of kind 4 ("#1+").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInOnePlus>();
