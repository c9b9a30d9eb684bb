#include "ui/options/OptionsDialog.h"

namespace ui {

namespace {

// Each text with the ids of the options it explains; an option that shares
// its text with fewer others leaves the rest of the ids 0.
struct TOptionsToolTip {
    int ids[3];
    const char* pText;
};

constexpr TOptionsToolTip kOptionsToolTips[] = {
    {{861, 0, 0},
     "Number of threads of the analysis (applies only to the first move of the analysis; the others are an"
     "alyzed in one thread using the temporary data obtained during the analysis of the first move; this t"
     "emporary data is removed from memory when navigating away from the problem, so after navigating back"
     ", the main position should be analyzed again in order to expect other moves to be evaluated in the e"
     "fficient manner).\n\nNumber of threads is automatically selected based on the hardware (number of pr"
     "ocessors/cores).\nEngine sometimes tries to override the default selection by forcing a larger numbe"
     "r of threads when it gives chances to improve speed."},
    {{866, 0, 0},
     "Number of levels of multithreading - which means how many of the first moves of white will be analyz"
     "ed in multiple threads.\nFor example 1 means that only for the first move of white there will be mul"
     "tiple threads. On the other hand 2 means that also when analyzing the second move of white, multiple"
     " threads will be spawned. The most typical setting 4^2 (4 threads and 2 levels of multithreading) me"
     "ans that effectively there will be up to 16 threads running at the same time (although quantity of t"
     "hreads can be increased due to scheduler that 'juggles' threads)\n\nMultithreading levels should be "
     "adjusted to the physical machine capabilities (number of physical cores/processors).\nThe default va"
     "lue depends on number of processor/processor cores (1 multithreading level on machines with no more "
     "than 4 processors/cores and 2 multithreading levels otherwise)\n\nNote also that there are special c"
     "ases/positions in which the engine can silently force the number of levels of multithreading. Thus, "
     "the setting can be treated as a recommendation/indication only."},
    {{921, 922, 0},
     "* Safe mode means that position repetition will not trigger adding this position to temporary regist"
     "er of positions in which checkmate is doubtful.\n* Quick mode is in fact an additional, implicit heu"
     "ristics (never relaxed, but off in pass without heuristics) that can speed up solving significantly "
     "but in some types of positions it can cause overlooking the solution (particularly when there is a f"
     "ew movable pieces on both sides, e.g. 'duels' of bishop vs. knight). That's why, even if quick mode "
     "is on by config, in some types of positions the engine forces safe mode. Quick mode actually means t"
     "hat every position after a position repetition will be added to a temporary register of positions in"
     " which check mate is considered doubtful.\n\nThe most important consequence of quick mode is that po"
     "tentially (with a very low probability) it can overlook some solution even in run with heuristics (t"
     "he final run - without heuristics - is not affected)."},
    {{925, 0, 0},
     "Scheduler is a mechanism to 'juggle' threads (switch between threads) and this way it extends the st"
     "andard multithreading capabilities. It works for white moves that are outside multithreading levels "
     "(so typically for 3rd, 4th and so on; up to 8th move by default). It is intended to provide a quantu"
     "m of time also for moves that were not sorted as the best white move in some particular position.\nU"
     "sage of scheduler can be very advantagous in case of very long moremovers\n\nThe default value is 6 "
     "scheduler levels (but no more than 9). The meaning of this value is the following: if we have multit"
     "hreading levels 4^2 and 6 levels of multithreading, then the first two white moves of analysis will "
     "automatically be spawned in 4 threads (4 white moves sorted as the best ones in a position for each "
     "thread), which will typically result in 16 main threads (unless white have less valid white moves in"
     " some position). Moves 3-8 will be analysed single threaded (only the move sorted as the best one) w"
     "ith one exception: after a few seconds/milliseconds there may be a switch to another thread to give "
     "a quantum of time of analysis to move(s) that were sorted as almost the best. As a result, the probl"
     "em will/may be analyzed by much more than 16 threads, but no more than 16 of them will be active at "
     "the same time.\n\nNote that currently scheduler is not working in case of passes with FindForcedMate"
     " heuristics. It activates as soon as this heuristics is relaxed by the engine.\n\nNote also that sch"
     "eduler has a side effect: it breaks the linearity of analysis and, thus, is not suitable in passes w"
     "ith logger on (lines of log file will be distored/mixed in such case) and either not quite suitable "
     "in case we want to observe/peek the engine progress (the progress lines will contain many spurious '"
     "blinking').\n\nNote also that there are position types in which scheduler may cause a slowdown (the "
     "better built-in sorting/analysis of some position type, the lower need for scheduler). For example p"
     "ositions that are known to solve better without scheduler are the following positions from file samp"
     "le_positions.cp: 369, 454, 1477 (this one requires also an additional option: Use main variant as so"
     "rt indications), 7948, 7965, 8595"},
    {{972, 0, 0},
     "Custom scheduler is a possibility to use the scheduler in specific positions outside the range defin"
     "ed by scheduler levels. This option should be on (it may be off when in need to increase stability)"},
    {{951, 0, 0},
     "This field contains percentage ratio that specifies how much RAM can be occupied by temporary data ("
     "solved subproblems) of currently solved problem.\nWhen this ratio is exceeded, the solutions of the "
     "simplest positions (usually #2 subproblems) are removed from memory.\n\nNote that in case more than "
     "one instance of the program is run simultaneously (or more than one problem being solved at the same"
     " time; both not recommended), this value should be adjusted accordingly to avoid system instability "
     "/ low responsiveness due to excessive memory usage."},
    {{969, 0, 0},
     "This field contains percentage ratio that specifies how much RAM can be occupied by precalculated da"
     "ta (Nalimov endgame tablebases) loaded from local disk drive.\n\nWhen this ratio is exceeded, the pr"
     "ecalculated data that was used the least recently, will be removed from memory.\n\nThis program curr"
     "ently uses precalculated data of its own format only (.lz4 and .lzw files located in subfolder Preca"
     "lc of installation folder). Only 4-piece data (two kings + two other pieces) are included in the sta"
     "ndard installation package.\n\nNote that in case more than one instance of the program is run simult"
     "aneously (or more than one problem being solved at the same time; both not recommended), this value "
     "should be adjusted accordingly to avoid system instability / low responsiveness due to excessive mem"
     "ory usage."},
    {{976, 977, 978},
     "This option has a direct effect on how engine analyzes position: moves in variant saved as 'Main var"
     "iant' will be treated as an indication for the engine how to sort moves - white moves from this vari"
     "ant will be sorted as the best ones.\n\nIn some cases setting this option on can considerably speed "
     "up solving (although admittedly the main intended function of the engine is to be able to find solut"
     "ion(s) fast even without such indications)"},
    {{997, 998, 999},
     "Predefined optimized settings for known compositions let speed up solving considerably - but they ar"
     "e available for a limited set of moremover compositions. This option is recommended to be on.\n\nIf "
     "user selects the third option ('yes and mark such compositions'), then every problem that has built-"
     "in predefined settings will be marked in green (there will be green chessboard borders and problem d"
     "escription will also be displayed in green font)."},
    {{987, 0, 0},
     "The engine can automatically take advantage of 7-piece Syzygy tablebases (although it is not fully s"
     "uitable for evaluation of moremovers, since this database contains only WDL/WinDrawLose data) by que"
     "ring internet database. This involves a slowdown, which can be considered significant, that's why th"
     "is setting was introduced to reduce latencies.\n\nThe value of this settings specifies positions for"
     " how many first white moves should be queried in this Syzygy/Lichess database.\nBy default only the "
     "original position of a problem is queried in Syzygy/Lichess database (1 level). By doing this the en"
     "gine is able to immediately skip the analysis of moves that lead to draw or lose.\n\nNote also that "
     "every position downloaded from Syzygy/Lichess is stored in subfolder SavedTmpSyzygyData of program i"
     "nstallation folder. However these local databases are stored per problem, so the same position may h"
     "ave to be looked up more than once in Syzygy/Lichess, if it appears during analysis of different sta"
     "rting positions."},
    {{966, 0, 0},
     "This option applies only to first move of analysis and lets force analyzing position once again (all"
     " the internal temporary data in memory are removed). It is useful mainly when testing the engine. In"
     " a typical usage this option should be off in order to let the engine speed up analysis by using all"
     " the available information."},
    {{940, 0, 0},
     "This option, when set on, causes to display heuristics selection dialog any time a search for mate ("
     "main problem/first move) is started. When this option is off, heuristics selection dialog will appea"
     "r only when user holds Ctrl key while clicking Start button."},
    {{973, 0, 0},
     "This option should usually be set on. However there is one exception: if some user would like to see"
     "k solution(s) by himself/herself, automatically displayed main variant (usually containing solution)"
     " may be a spoiler (in such case this option should better be off)"},
    {{986, 0, 0},
     "Setting this option on is not recommented and should be used with caution: it causes to a write log "
     "file (one log file for each thread of analysis). This slows down analysis significantly but, what's "
     "worse, log files can really be huge.\n\nNote also that engine, due to optimizations, may skip loggin"
     "g a few final moves before mate (the engine often considers #6 or #7 as a 'unit'). Also some variant"
     " may be unavailable in case a position is taken from a temporary register (a database created on the"
     " fly).\n\nCreated log file contains not only indented moves but also position id after each move (th"
     "is position id is shorter than FEN code and can also be copy-pasted into the program window)\n\nWhen"
     " this option is on, scheduler should be off (scheduler levels 0, custom scheduler off), otherwise lo"
     "g file may be not readable because linearity of analysis may be broken by scheduler."},
    {{982, 983, 984},
     "This option lets customize behaviour of program when user clicks Minimize button or uses Minimize fr"
     "om system menu. Minimization to notification area (sys.tray) is also possible:\n * No - the program "
     "is always minimized in a normal way and its icon stays on task bar,\n * Yes - the program is always "
     "minimized to notification area (sys.tray) - the area usually available on the right side of task bar"
     " and containing safely hardware removal (e.g. external drives) and icons of other utility programs,\n"
     " * only with Ctrl key (the default and recommended setting) - user can decide whether he or she want"
     "s to minimize to notification area (sys.tray); only when Ctrl pressed while clicking Minimize will c"
     "ause minimization to notification area."},
    {{989, 990, 991},
     "This option lets specify if (and how) to warn when starting a second (or further) instance of this p"
     "rogram:\n * No - don't warn at all\n * Yes (recommended) - warn by displaying a warning popup messag"
     "e\n * Only info in status bar - only a text in status bar of the opened instance will appear.\n\nRun"
     "ning a second (or further) instance of this program can be risky:\n * currently program does not det"
     "ect attempts to read/use the same file (.cp file containing chess problems) by two or more instances"
     " - instances might overwrite each other's work\n * max memory usage ratios are configured with assum"
     "ption that only one instance is running at the same time - running more than one instance can cause "
     "excessive memory usage and can lead to system instability (low responsiveness due to swapping unused"
     " memory to disk)"},
    {{994, 995, 0},
     "This options lets switch on/off possibility to manually change behaviour of the engine. By default t"
     "his option if off, because it is risky: it can cause false negatives (no solution found, while in fa"
     "ct there can be solutions) or false positives, that's why it has to be used by advanced users with a"
     "wareness of the risks.\n\nFalse negatives are possible when user asks the engine to skip analysis of"
     " some White's move.\nFalse positives are possible when user asks the engine to skip analysis of some"
     " Blacks's move.\n\nIn order to abandon the analysis of current move and skip to the next one a user "
     "should hover mouse cursor over some move in progress info panel while solving (bottom of the window)"
     " and see how moves are sorted (all the moves found in the specific position and the one that is curr"
     "ently analysed should appear in the right panel of the window). Then right click on the move in the "
     "progress info bottom panel - a context menu should appear that will contain the option 'Skip analysi"
     "s to next move' (if manual engine control is enabled in Options).\n\nUsing this feature is convenien"
     "t only during analysis with scheduler switched off and either during a single-thread analysis, or wh"
     "en progress info is supposed to show moves from a specific thread only (not from 'A'/All threads - s"
     "ee a small GUI element in the bottom right corner of the window that is available during problem sol"
     "ving)\n\nNote also that may appear some inconveniences when multithreading levels are on (more than "
     "1). In such case manual engine control will not be available for the first Black move and for the se"
     "cond White move."},
    {{229, 230, 0},
     "AutoSave option is meant for very long analyses and it lets prevent losing partial solution data on "
     "hardware failure or power outage. A recommended setting is to save 256MB (compressed) .tmpReg file e"
     "very 4h (such save operation takes about 1 minute).\n\nIn order to switch off AutoSave it is enough "
     "to set file size to 0MB and/or save frequency to 0 minutes.\n\nIn case of a forcible shutdown of Tor"
     "vale the automatically saved AutoSave file will be detected during program restart and Torvale will "
     "propose resuming analysis."},
};

} // namespace

const char* OptionsToolTip(int id)
{
    if (id == 0)
        return nullptr;
    for (const TOptionsToolTip& tip : kOptionsToolTips)
        for (int tipId : tip.ids)
            if (tipId == id)
                return tip.pText;
    return nullptr;
}

const std::vector<int>& OptionsToolTipIds()
{
    static const std::vector<int> ids = {861, 866, 921, 922, 925, 972, 951, 969, 230, 229, 976, 977, 978, 997, 998,
                                         999, 987, 966, 940, 973, 986, 982, 983, 984, 989, 990, 991, 995, 994};
    return ids;
}

} // namespace ui
