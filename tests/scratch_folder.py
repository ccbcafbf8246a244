# SPDX-License-Identifier: MIT
"""A test case with a scratch folder of its own, made before each test and
removed after it, shared by the end-to-end test scripts."""

import os
import tempfile
import unittest


class ScratchFolderTestCase(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()
