// The compiled core of the Python package: the model's run, stepped from a script or a notebook
// with the runner's settings, log, grid, measures and impact field, and no logic of its own. The
// package's Python files (python/vantiro/) put its public face over it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "python/exclusive_use.h"
#include "model/impact_field.h"
#include "python/result_arrays.h"
#include "python/run_state.h"
#include "model/run_driver.h"
#include "model/segregation_measures.h"
#include "python/setting_arguments.h"
#include "model/setting_choices.h"
#include "model/setting_table.h"
#include "python/simulation.h"
#include "python/sweep_call.h"

namespace py = pybind11;

namespace vantiro::python {
namespace {

/// Turns played between two looks at the interpreter's signals: a fifth of a default round, so
/// that Ctrl+C is felt within a millisecond or so, while taking the interpreter lock back stays
/// a negligible share of the time.
constexpr int32_t TurnsPerChunk = 500;

/// A Simulation as Python holds it: the run and its one-thread-at-a-time mark.
struct BoundSimulation {
    explicit BoundSimulation(const RunArguments& arguments) : Run(arguments.Settings, arguments.Seed) {}
    Simulation Run;
    // Set and cleared through ExclusiveUse while the interpreter lock is held, even where a method
    // lets go of the lock in between, so a plain bool is enough.
    bool InUse = false;
};

// The arguments are plain C++ values by now, so the start can be prepared while other Python
// threads run. The lock is taken back on leaving, also when the constructor throws.
std::unique_ptr<BoundSimulation> MakeSimulation(const RunArguments& arguments) {
    py::gil_scoped_release released;
    return std::make_unique<BoundSimulation>(arguments);
}

/// The run that `object` holds. Python can make an instance without setting it up
/// (Simulation.__new__(Simulation)), and pybind11 would then hand over memory that holds no
/// run; so every use takes its run from here, which refuses such an instance.
BoundSimulation& Built(py::handle object) {
    // Has to come before the cast below, which would read any other object's memory as a pybind11
    // instance. Subclasses written in Python pass.
    if (!py::isinstance<BoundSimulation>(object)) {
        throw py::type_error(std::string("expected a Simulation, not ") + Py_TYPE(object.ptr())->tp_name);
    }
    // No type is named, so pybind11 gives the instance's first C++ value: the run, as
    // BoundSimulation is the one class bound here. These are pybind11's internals, which an
    // upgrade may change.
    const py::detail::value_and_holder held =
        reinterpret_cast<py::detail::instance*>(object.ptr())->get_value_and_holder();
    // The holder exists only once __init__ has stored a finished run, so its flag tells a set-up
    // instance from a bare one before value_ptr is followed.
    if (!held.holder_constructed()) {
        throw std::runtime_error("this Simulation was never set up; make one with vantiro.Simulation(...)");
    }
    return *held.value_ptr<BoundSimulation>();
}

// Turns a call on an ended run into a Python exception. PlayTurns only asserts this; with asserts
// off it would play 0 turns, and play_turn would hand out the last turn a second time.
void RequireUnfinished(const Simulation& run) {
    if (run.Driver().Finished()) {
        throw std::runtime_error("the run has ended (" + std::string(StopReasonText(run.Driver().Outcome().Reason)) +
                                 "); make a new Simulation to play another");
    }
}

/// Plays in chunks without the interpreter lock, to the end of the run or, with
/// PlayLimit::RoundEnd, of the round. Between chunks it takes the lock back and lets the
/// interpreter handle its signals, so Ctrl+C stops it between two turns with KeyboardInterrupt,
/// leaving a run that plays on from there.
void PlayOn(Simulation& run, PlayLimit limit, std::vector<TurnPlayed>* moves) {
    // Plays first and tests afterwards, so a call made between two rounds plays a whole round.
    // With 1,200 agents a round takes chunks of 500, 500 and 200 turns, the last cut short by
    // PlayTurns at the round's end.
    for (;;) {
        {
            // moves is a C++ vector, so turns can be appended without the lock. The block ends
            // before PyErr_CheckSignals, which needs the lock back.
            py::gil_scoped_release released;
            run.PlayTurns(TurnsPerChunk, limit, moves);
        }
        // Tested ahead of the signals: when this chunk reaches the goal the call returns normally,
        // and a Ctrl+C pressed meanwhile is left for the interpreter to handle afterwards.
        if (run.Driver().Finished() || (limit == PlayLimit::RoundEnd && run.Driver().BetweenRounds())) return;
        // A nonzero result means that a signal handler raised, and error_already_set carries that
        // exception on. The turns stay played: with 1,200 agents, a round stopped after two chunks
        // stands at turn 1000, and the next play_round tells only of the last 200 turns.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
}

py::object StopReasonOf(const Simulation& run) {
    if (!run.Driver().Finished()) return py::none();
    return py::str(std::string(StopReasonText(run.Driver().Outcome().Reason)));
}

py::tuple TurnTuple(const TurnPlayed& turn) {
    return py::make_tuple(turn.Agent, py::make_tuple(turn.From.Row, turn.From.Col),
                          py::make_tuple(turn.To.Row, turn.To.Col));
}

std::string SettingsText(const RunSettings& settings, uint32_t seed) {
    // The run's settings as sim.settings holds them, up to the world's; one that files and
    // commands leave out at its default is left out there too, so that a setting added later
    // keeps the reprs of earlier runs.
    std::string text;
    // Leans on the order of the dict: the run's own settings and the seed come first, and the
    // first world setting ends the loop. A run setting placed after one of the world's would be
    // missing from the text.
    for (const auto& [name, value] : SettingsDict(settings, seed)) {
        const std::string keyword = py::str(name);
        const auto key = SettingNamed(keyword);
        if (key && Describe(*key).World) break;
        if (key && Describe(*key).LeftOutAtDefault && AtDefault(*key, settings)) continue;
        text += (text.empty() ? "" : ", ") + keyword + "=" + std::string(py::repr(value));
    }
    // The world where it is not the default one.
    const WorldSettings defaults;
    // Both sides are written when either differs: with the default of 55 x 55, a grid of 55 x 60
    // gives rows=55, cols=60.
    if (RowsOf(settings) != defaults.Rows || ColsOf(settings) != defaults.Cols) {
        text += ", rows=" + std::to_string(RowsOf(settings)) + ", cols=" + std::to_string(ColsOf(settings));
    }
    // Compared with the default for this grid's size, not with a fixed number, so a larger grid
    // filled to its own default shows only its size.
    if (AgentsOf(settings) != DefaultAgents(RowsOf(settings), ColsOf(settings))) {
        text += ", agents=" + std::to_string(AgentsOf(settings));
    }
    if (SharesOf(settings) != DefaultShares(settings.GroupCount)) {
        text += ", shares=(";
        for (int g = 1; g <= settings.GroupCount; ++g) text += (g > 1 ? ", " : "") + std::to_string(SharesOf(settings)[g]);
        text += ")";
    }
    if (settings.World.Radius != defaults.Radius) text += ", radius=" + std::to_string(settings.World.Radius);
    if (settings.World.Start) text += ", start=<map>";
    return text;
}

/// The settings as help() lists them, one per line.
std::string KeywordTable() {
    std::string table;
    for (const SettingKeyword& keyword : SettingKeywords()) {
        std::string head = "    " + keyword.Name;
        // Pads each name to the 20 characters by which the meaning is indented too: "    groups"
        // has 10 and gains 10 spaces. resize also cuts, so a name of more than 16 characters would
        // lose its end.
        head.resize(20, ' ');
        table += head + keyword.Values + " (default " + keyword.Default + ")\n" + std::string(20, ' ') +
                 keyword.Meaning + "\n";
    }
    return table;
}

// The default grid size and number of agents are typed into this text, unlike the defaults in
// SimulationDoc, which come through KeywordTable, so a change of them has to be made here by hand.
std::string ModuleDoc() {
    return R"(The residential movement model, run, stepped and inspected from Python.

Agents of two to four groups live on a grid whose edges wrap round: by
default 2,500 of them on 55 x 55 cells. In every round each agent, in a freshly shuffled order, rates the empty
cells around it by how its group stands toward the neighbours there, and moves
to a random one of the best cells. A run is a pure function of its settings
and its seed: the same settings and seed give, line for line and bit for bit,
the log, the grid, the measures and the impact field of vantiro-run.

    import vantiro
    sim = vantiro.run(groups=3, seed=7)     # a whole run
    print("\n".join(sim.log))               # vantiro-run --groups 3 --seed 7
    sim.metrics["dissimilarity"]            # per round, round 0 the start

    sim = vantiro.Simulation(seed=7)        # a run to step
    agent, start, end = sim.play_turn()
    moved = sim.play_round()                # the turns of agents that moved
    sim.run()                               # the rest: 'no moves'

    runs, rounds = vantiro.sweep(groups=[2, 3, 4], search=[3, 9], replicates=5, seed=1)
                                            # vantiro-sweep's tables, from every core

Simulation(...) makes a run to step; run(...) makes one and plays it to its end;
sweep(...) runs every combination of lists of settings, as vantiro-sweep does.
)";
}

std::string SimulationDoc() {
    return R"(One run of the model, which its caller steps.

Making it sets the run up: round is 0, grid shows the start configuration and
metrics holds row 0. play_turn() then plays one agent's turn, play_round() the
rest of a round and run() the rest of the run. A run ends after the first
round at whose end a stop rule holds, checked in this order: one group holds
every agent ('one group'); two rounds in a row passed without a move, from
round 5 on ('no moves'); the round limit is reached ('round limit').

The settings are vantiro-run's options, given as keywords only, with the same
values and defaults: numbers as ints (search and decay too; their command-line
text, such as '9', is read as well), the discrimination as a bool or 'none' /
'exists'. vantiro.CHOICES lists what each takes; a bool is no number. A value
of the wrong type raises TypeError, one outside the choices ValueError:

)" + KeywordTable() +
           R"(
seed=None takes one seed S from the clock, used wherever the model seeds;
sim.seed is S, and sim.settings holds every setting with it, so
Simulation(**sim.settings) repeats the run. The same settings and seed S give
the run of vantiro-run --seed S.

While it plays, a run lets other Python threads go on; Ctrl+C interrupts it
between two turns with KeyboardInterrupt and leaves it ready to play on. A
Simulation serves one thread at a time: another thread that uses it while it
plays gets RuntimeError.
)";
}

}  // namespace
}  // namespace vantiro::python

// Runs when Python first imports _vantiro, a name that the built module file must share. The
// instance bindings take a bare handle, so that pybind11 converts nothing before Built has checked
// it, then hold ExclusiveUse to the end of the call, and let go of the interpreter lock only
// around work that touches no Python object.
PYBIND11_MODULE(_vantiro, module) {
    using namespace vantiro;
    using namespace vantiro::python;
    // The choices last as long as this object, so they hold for everything defined down to the end
    // of the module, sweep included.
    py::options options;
    options.disable_function_signatures();  // each docstring states its call, with the settings' labels
    module.doc() = ModuleDoc();
    module.attr("__version__") = VANTIRO_VERSION;
    module.attr("CHOICES") = SettingValues();
    py::list defaults;
    for (const SettingKeyword& keyword : SettingKeywords()) {
        defaults.append(py::make_tuple(keyword.Name, keyword.Default));
    }
    module.attr("SETTING_DEFAULTS") = defaults;
    module.attr("SETTINGS") = SettingRows();
    AddSweep(module);

    // The class keeps its run in a std::unique_ptr, pybind11's default holder, which is what
    // MakeSimulation returns. The temporary text may die after this statement, because pybind11
    // copies the docstring into the type.
    py::class_<BoundSimulation> simulation(module, "Simulation", SimulationDoc().c_str());
    // Taking only kwargs makes a positional argument a TypeError. The settings are read with the
    // interpreter lock held, before MakeSimulation lets go of it.
    simulation.def(py::init([](const py::kwargs& settings) {
                       return MakeSimulation(ReadRunArguments(settings));
                   }),
                   "Sets up a run; see help(vantiro.Simulation).");

    simulation.def(
        "play_turn",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            // Taken before the run is looked at, because another thread may be playing it without
            // the interpreter lock. The mark outlives the inner block, so it still stands while
            // this call has let go of the lock.
            const ExclusiveUse use(self.InUse);
            RequireUnfinished(self.Run);
            {
                py::gil_scoped_release released;
                // No list is passed, since PlayTurns would leave out an agent that stays; LastTurn
                // below holds the turn either way.
                self.Run.PlayTurns(1, PlayLimit::Turns, nullptr);
            }
            return TurnTuple(self.Run.LastTurn());
        },
        R"(play_turn() -> (agent, (row, col), (row, col))

Plays the next agent's turn, beginning a round when none is under way (the
shuffle of the visiting order). The round's last turn, one per agent, also
ends it: the recount, its log line, the stop rules and its metrics row.
Returns the agent (1 to the agents), the cell it stood on and the cell it went
to, rows and columns counted from 1 as vantiro-run counts them (positions[agent
- 1] + 1 is the second cell); the two cells are equal when it stayed. Raises RuntimeError once the
run has ended.)");

    simulation.def(
        "play_round",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            RequireUnfinished(self.Run);
            std::vector<TurnPlayed> moves;
            PlayOn(self.Run, PlayLimit::RoundEnd, &moves);
            // Made at its full length with empty slots, which the loop must fill before Python
            // sees the list. The tuples are made only now, as PlayOn gathers the moves without the
            // interpreter lock.
            py::list moved(moves.size());
            for (std::size_t i = 0; i < moves.size(); ++i) moved[i] = TurnTuple(moves[i]);
            return moved;
        },
        R"(play_round() -> [(agent, (row, col), (row, col)), ...]

Plays to the end of the round under way, or a whole round when none is, and
returns play_turn()'s tuples for the agents that moved, in the order of their
turns. Raises RuntimeError once the run has ended.)");

    simulation.def(
        "end_round",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            RequireUnfinished(self.Run);
            // Without a list no move is stored and no tuple made, while the same turns are played
            // as in play_round.
            PlayOn(self.Run, PlayLimit::RoundEnd, nullptr);
        },
        "Plays to the end of the round under way, or a whole round when none is, as play_round() does, "
        "but tells nothing.");

    simulation.def(
        "run",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            RequireUnfinished(self.Run);
            // With PlayLimit::Turns, PlayOn returns normally only once the run has finished, so
            // the line below gives a stop reason and not None.
            PlayOn(self.Run, PlayLimit::Turns, nullptr);
            return StopReasonOf(self.Run);
        },
        R"(run() -> str

Plays to the end of the run and returns its stop reason: 'one group', 'no
moves' or 'round limit'. Raises RuntimeError once the run has ended.)");

    // Even plain reads take the mark: the run may be changing in a thread that has let go of the
    // interpreter lock, and then they raise RuntimeError instead of reading half a turn.
    simulation.def_property_readonly(
        "finished",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return self.Run.Driver().Finished();
        },
        "Whether the run has ended.");
    simulation.def_property_readonly(
        "stop_reason",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return StopReasonOf(self.Run);
        },
        "Why the run ended: 'one group', 'no moves' or 'round limit'; None while it lasts.");
    simulation.def_property_readonly(
        "turn",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return self.Run.Driver().TurnsPlayed();
        },
        "Turns of the current round played: 0 after the start, the agents once the round is over.");
    simulation.def_property_readonly(
        "round",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return self.Run.Driver().Round();
        },
        "Rounds begun: 0 after the start, then the number of the round under way or last played.");
    simulation.def_property_readonly(
        "seed",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return self.Run.Seed();
        },
        "The run's seed S, given or taken from the clock: Simulation(..., seed=S) repeats the run.");
    simulation.def_property_readonly(
        "settings",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return SettingsDict(self.Run.Settings(), self.Run.Seed());
        },
        R"(Every setting of the run with its seed, as a new dict on each access, in one
form: ints for the numbers (search and decay too, but 'global' and 'nb'), a
bool for discrimination, str for shape; rows, cols, agents and shares (a
tuple) as the run has them, None where a start map fixes them; density None.
Simulation(**sim.settings) repeats the run.)");
    simulation.def_property_readonly(
        "grid",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return GridArray(self.Run.World());
        },
        R"(The grid now, as a new numpy uint8 array of shape (rows, cols) on each access:
grid[row - 1, col - 1] is the group on the cell, 0 when it is empty (what
vantiro-run --grid-out writes, as an array).)");
    simulation.def_property_readonly(
        "agents",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return AgentArray(self.Run.World());
        },
        R"(The agents now, as a new numpy int32 array of shape (agents, 3) on each
access: agents[a - 1] is the row, the column and the group of agent a, the
rows and columns counted from 1 as vantiro-run and play_turn() count them.
positions counts them from 0, to index grid.)");
    simulation.def_property_readonly(
        "positions",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return PositionArray(self.Run.World());
        },
        R"(The agents' cells now, as a new numpy int32 array of shape (agents, 2) on each
access: positions[a - 1] is the row and the column of agent a counted from 0,
as numpy counts, so that grid[tuple(sim.positions.T)] is sim.group_of.)");
    simulation.def_property_readonly(
        "group_of",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return GroupArray(self.Run.World());
        },
        R"(The agents' groups now, as a new numpy uint8 array of shape (agents,) on each
access: group_of[a - 1] is the group of agent a.)");
    simulation.def_property_readonly(
        "log",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            // The lambda returns by value, so the lines are copied and Python gets a new list on
            // each access. Changing that list leaves the run's log alone, and the cost grows with
            // the rounds played.
            return self.Run.Log();
        },
        R"(The log lines so far, exactly as vantiro-run prints them: '#<round> : <moves>'
and two spaces for each round played; after the end, 'Normal End of Job' and
the social-distance matrix, one row per line.)");
    simulation.def_property_readonly(
        "metrics",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            return MeasuresArray(self.Run.Metrics(), self.Run.Settings().GroupCount);
        },
        R"(The rows of vantiro-run --metrics so far, as a numpy structured array with
the CSV's column names, those of the run's N groups alone: round 0 the start,
then every round played to its end. 'round', 'moves' and 'count_1' ..
'count_N' are int64; 'similar', 'dissimilarity', 'information' and
'isolation_1' .. 'isolation_N' float64, as the README describes them.)");
    simulation.def(
        "last_metrics",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            // Must hold at least one row, as last(1) of an empty span is undefined. Setting up a
            // run records row 0; a restored run has the rows it was kept with.
            const std::vector<RoundMeasures>& rows = self.Run.Metrics();
            // Converts one row instead of the whole history. py::object fetches item 0 while the
            // temporary array still lives; the row that numpy gives then keeps its array alive.
            return py::object(MeasuresArray(std::span(rows).last(1), self.Run.Settings().GroupCount)[py::int_(0)]);
        },
        "The metrics row of the round that ended last (of the start before the first), as a row of metrics.");
    simulation.def(
        "measures",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            // Worked out from the grid as it stands, so it also serves in the middle of a round,
            // for which metrics has no row yet.
            return MeasuresDict(MeasuresOf(self.Run.World(), self.Run.Driver().Round(), 0));
        },
        R"(measures() -> dict

The segregation measures of the grid now, under the metrics' column names:
'similar', 'dissimilarity', 'information' and 'isolation_1' to 'isolation_N'
for the run's N groups.)");
    simulation.def(
        "impact",
        [](py::handle object, py::handle group) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            // Read before the lock is let go, because group is a Python object, and a wrong group
            // raises here before a field is computed.
            const uint8_t member = ReadGroup(group, self.Run.Settings().GroupCount);
            ImpactGrid field;
            {
                py::gil_scoped_release released;
                // The world is only read, and the mark keeps other threads from playing the run
                // meanwhile. ImpactArray makes the numpy array once the lock is held again.
                ComputeImpactField(self.Run.World(), self.Run.Settings(), member, NoCell, field);
            }
            return ImpactArray(field);
        },
        py::arg("group"),
        R"(impact(group) -> numpy.ndarray

The impact that a member of group (1 to the run's groups) would feel at each
cell of the grid now, every other cell as the grid holds it: a numpy float64
array of shape (rows, cols), [row - 1, col - 1] for the cell, bit for bit the
values that vantiro-run --impact-out writes after a run.)");
    simulation.def(
        "_state",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            // There is no RequireUnfinished here, so an ended run can be kept as well; the mark
            // makes sure that the state is taken between two turns.
            return RunStateOf(self.Run);
        },
        "What a pickle or a copy of the run keeps, to be taken up by _restored.");
    simulation.def_static(
        "_restored",
        [](py::handle state) {
            LoadedRunState loaded = ReadRunState(state);
            // Prepares the start again from the kept settings and seed. No mark is needed, as no
            // other thread can reach the run before it is returned.
            auto made = MakeSimulation(loaded.Arguments);
            // Has to come before TakeUp, which replaces the start that this call is given to look
            // at.
            CheckStart(made->Run, loaded);
            // Replaces the fresh run's state and records together, so its own row 0 gives way to
            // the kept rows instead of standing beside them. The log and metrics are moved out of
            // loaded, which must not be read for them afterwards.
            made->Run.TakeUp(loaded.Snapshot, std::move(loaded.Log), std::move(loaded.Metrics));
            return made;
        },
        "The run that _state kept, taken up where it stood.");
    simulation.def(
        "__repr__",
        [](py::handle object) {
            BoundSimulation& self = Built(object);
            const ExclusiveUse use(self.InUse);
            const RunDriver& driver = self.Run.Driver();
            // Gives, for example, "ended after round 12 (no moves)" for a finished run and "round
            // 3, turn 500" for one under way.
            const std::string state = driver.Finished() ? "ended after round " + std::to_string(driver.Round()) +
                                                              " (" +
                                                              std::string(StopReasonText(driver.Outcome().Reason)) + ")"
                                                        : "round " + std::to_string(driver.Round()) + ", turn " +
                                                              std::to_string(driver.TurnsPlayed());
            return "<vantiro.Simulation(" + SettingsText(self.Run.Settings(), self.Run.Seed()) + "): " + state + ">";
        },
        "The settings with the seed, which repeat the run, and how far it has come.");
}
