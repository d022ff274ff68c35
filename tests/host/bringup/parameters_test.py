import os
import tempfile
import unittest

from bringup import parameters
from bringup.sources import Description, Source


def one(width, height, ratio="4:3", transport="socket"):
    return parameters.derive([Source("video", "/a/b.avi")], [Description(width, height, ratio)], transport)


class Derived(unittest.TestCase):
    def test_resolutions_are_those_of_the_streams(self):
        for size, expected in (((768, 576), "768x576,1280x960,640x480,320x240"), ((1280, 720), "1280x720"),
                               ((1920, 1080), "1920x1080,1280x720"), ((1280, 960), "1280x960,640x480,320x240"),
                               ((640, 480), "640x480,1280x960,320x240"), ((1280, 768), "1280x768,640x384,320x192"),
                               ((701, 503), "701x503"), ((160, 120), "160x120,1280x960,640x480,320x240")):  # fmt: skip
            with self.subTest(size):
                self.assertEqual(one(*size)["root.Properties.Image.Resolution"], expected)

    def test_version_follows_the_transport(self):
        name = "root.Properties.EmbeddedDevelopment.Version"
        self.assertEqual(one(4, 3)[name], "2.14")
        self.assertEqual(one(4, 3, transport="module")[name], "2.16")

    def test_a_urls_name_has_no_credentials(self):
        self.assertEqual(Source("url", "rtsp://me:secret@camera:554/main?token=1").name, "camera/main")

    def test_a_files_name_makes_no_line_of_its_own(self):
        self.assertEqual(Source("video", "/a/b\nroot.Evil=1\r\x7f.avi").name, "b?root.Evil=1??.avi")


class Update(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.path = os.path.join(folder.name, "parameters.conf")

    def put(self, text):
        with open(self.path, "w", encoding="utf-8") as file:
            file.write(text)

    def content(self):
        with open(self.path, encoding="utf-8") as file:
            return file.read()

    def test_what_was_put_there_stays_and_what_followed_from_other_sources_goes(self):
        self.put("# by hand\nroot.Properties.PTZ.PTZ=yes\nImageSource.NbrOfSources=3\nroot.ImageSource.I2.Name=c\n")
        parameters.update(self.path, {"root.ImageSource.I0.Name": "a"}, [])
        self.assertEqual(self.content(), "root.Properties.PTZ.PTZ=yes\nroot.ImageSource.I0.Name=a\n")

    def test_the_command_line_wins_with_or_without_the_leading_word(self):
        parameters.update(self.path, {"root.A.B": "1", "root.C.D": "1"}, [("A.B", "2"), ("root.C.D", "")])
        self.assertEqual(self.content(), "A.B=2\n")

    def test_only_a_line_feed_ends_a_line(self):
        value = "\va\f\x1cb\x85\u2028c\rd"
        parameters.update(self.path, {}, [("X", value)])
        parameters.update(self.path, {}, [("Y", "1")])
        with open(self.path, encoding="utf-8", newline="") as file:
            self.assertEqual(file.read(), f"X={value}\nY=1\n")

    def test_a_carriage_return_before_the_line_feed_belongs_to_the_line_end(self):
        self.put("X=1\r\nY=2\r\n")
        parameters.update(self.path, {}, [])
        self.assertEqual(self.content(), "X=1\nY=2\n")

    def test_a_value_may_hold_an_equals_sign_and_the_last_word_counts(self):
        parameters.update(self.path, {}, [("X", "1"), ("X", "a=b"), ("Y", "1"), ("Y", "")])
        self.assertEqual(self.content(), "X=a=b\n")
