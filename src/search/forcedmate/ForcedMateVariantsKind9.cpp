// The registry's rows of kind 9 ("#5").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInFive>();
