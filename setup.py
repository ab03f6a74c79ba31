"""The package's compiled module, built by CMake: only its target, for the interpreter that
runs this build. pyproject.toml holds the rest of the package's description.

VANTIRO_CMAKE_BUILD=DIR takes the module from a build tree already configured (scripts/build's
build/), building its target there if it is out of date, instead of configuring one of its own."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
TARGET = "vantiro_python"


def project_version():
    """The version of the programs, which vantiro-run --version prints: one number for all."""
    found = re.search(r"project\(vantiro VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        given = os.environ.get("VANTIRO_CMAKE_BUILD")
        tree = pathlib.Path(given).resolve() if given else pathlib.Path(self.build_temp).resolve() / "cmake"
        if not given:
            subprocess.run(["cmake", "-S", str(ROOT), "-B", str(tree), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                            f"-DVANTIRO_PYTHON_INTERPRETER={sys.executable}", "-DVANTIRO_REQUIRE_PYTHON=ON",
                            "-DVANTIRO_WINDOW=OFF", "-DBUILD_TESTING=OFF", "-DVANTIRO_BENCHMARKS=OFF",
                            "-DCMAKE_DISABLE_FIND_PACKAGE_MPI=ON"], check=True)
        subprocess.run(["cmake", "--build", str(tree), "--target", TARGET], check=True)
        built = next((tree / "python" / "vantiro").glob("_vantiro*.so"))
        destination = pathlib.Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)


# Out of build/, which is CMake's.
(ROOT / "build-wheel").mkdir(exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("vantiro._vantiro", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-wheel"}, "egg_info": {"egg_base": "build-wheel"}},
)
