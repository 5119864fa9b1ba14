#!/usr/bin/python3
"""scripts/check-layers.py on this repository (every include keeps to the layers) and on small
trees of one include each, which it must let pass or name."""

import os
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(TOP, "scripts", "check-layers.py")


def run(top):
    return subprocess.run([sys.executable, CHECK, top], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_this_repository_keeps_to_the_layers(self):
        r = run(TOP)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_an_include_against_the_table_is_named_with_its_line(self):
        cases = [
            # (file, header it includes, allowed)
            ("engine/render/sprite.cpp", "engine/engine.h", False),
            ("engine/media/texture_cache.h", "engine/render/renderer.h", False),
            ("engine/platform/paths.cpp", "engine/media/image_codec.h", False),
            ("engine/core/node.cpp", "engine/platform/file_service.h", False),
            ("engine/hosts/window_host.cpp", "engine/engine.h", True),
            ("engine/render/sprite.cpp", "engine/media/texture_cache.h", True),
            ("engine/engine.cpp", "engine/render/sprite.h", True),
            ("engine/render/sprite.cpp", "app/metrics.h", False),
            ("gamedata/car_tables.h", "engine/core/math.h", True),
            ("gamedata/car_tables.h", "engine/core/node.h", False),
            ("screens/Level_Screen.cpp", "stations/Level_1.h", False),
            ("stations/Level_5.cpp", "screens/Loading_Screen.h", False),
            ("stations/Level_5.cpp", "app/screen_scaffold.h", True),
            ("app/headless_runner.cpp", "engine/hosts/headless_host.h", True),
            ("game/screen_index.cpp", "stations/Level_1.h", True),
            ("tools/assetgen/cars.cpp", "gamedata/car_tables.h", True),
            ("tools/assetgen/cars.cpp", "engine/render/sprite.h", False),
        ]
        for source, header, ok in cases:
            with self.subTest(source=source, header=header), tempfile.TemporaryDirectory() as top:
                path = os.path.join(top, source)
                os.makedirs(os.path.dirname(path))
                with open(path, "w") as f:
                    f.write("// a file\n#include <vector>\n#include \"%s\"\n" % header)
                r = run(top)
                if ok:
                    self.assertEqual(r.returncode, 0, r.stdout)
                else:
                    self.assertEqual(r.returncode, 1)
                    self.assertIn("%s:3: includes %s" % (source, header), r.stdout)


if __name__ == "__main__":
    unittest.main()
