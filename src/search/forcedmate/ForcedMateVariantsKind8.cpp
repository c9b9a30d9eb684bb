// The registry's rows of kind 8 ("#4").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInFour>();
