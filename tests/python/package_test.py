"""The package as its users and their tools see it: its version is the programs', its functions
pickle by name (for process pools), every public callable has a signature, and its type stubs
give the same parameters and defaults."""
import ast
import inspect
import os
import pathlib
import pickle
import subprocess

import vantiro

PACKAGE = pathlib.Path(vantiro.__file__).parent


def test_the_version_is_the_one_vantiro_run_prints():
    printed = subprocess.run([os.environ["VANTIRO_RUN"], "--version"], capture_output=True, text=True,
                             check=True).stdout
    assert printed == f"vantiro-run {vantiro.__version__}\n"


def public_callables():
    yield from (getattr(vantiro, name) for name in vantiro.__all__ if callable(getattr(vantiro, name)))
    yield from (member for name, member in vars(vantiro.Simulation).items()
                if callable(member) and not name.startswith("_"))


def test_every_public_callable_has_a_signature_and_the_package_pickles_by_name():
    assert all(inspect.signature(member) for member in public_callables())
    for member in (vantiro.run, vantiro.sweep, vantiro.Simulation):
        assert pickle.loads(pickle.dumps(member)) is member


def stub_parameters(function):
    """The keyword-only parameters of a stub's function, with their defaults."""
    arguments = function.args
    return [(argument.arg, ast.literal_eval(default)) for argument, default in zip(arguments.kwonlyargs,
                                                                                  arguments.kw_defaults)]


def test_the_stubs_give_the_packages_parameters_defaults_and_attributes():
    assert (PACKAGE / "py.typed").is_file()
    stub = ast.parse((PACKAGE / "__init__.pyi").read_text())
    functions = {node.name: node for node in stub.body if isinstance(node, ast.FunctionDef)}
    simulation = next(node for node in stub.body if isinstance(node, ast.ClassDef) and node.name == "Simulation")
    methods = {node.name: node for node in simulation.body if isinstance(node, ast.FunctionDef)}

    def parameters(callable_):
        return [(p.name, p.default) for p in inspect.signature(callable_).parameters.values()]

    assert stub_parameters(functions["run"]) == parameters(vantiro.run)
    assert stub_parameters(functions["sweep"]) == parameters(vantiro.sweep)
    assert stub_parameters(methods["__init__"]) == parameters(vantiro.Simulation)
    public = {name for name in dir(vantiro.Simulation) if not name.startswith("_")}
    assert set(methods) - {"__init__"} == public
    assert set(functions) | {"Simulation", "Tables", "CHOICES"} >= set(vantiro.__all__)
