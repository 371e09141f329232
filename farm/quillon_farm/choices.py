"""The options of quillon-cli that a task may carry: its choice flags, each selecting an
item of one of the profile's choice lists by its exact text, and the volume position.
Nothing else reaches quillon-cli from a task."""

CHOICE_FLAGS = (
    '--video-quality',
    '--audio-quality',
    '--video-codec',
    '--size',
    '--video-bitrate',
    '--frame-rate',
    '--audio-codec',
    '--audio-bitrate',
    '--sample-rate',
    '--channels',
    '--aspect',
)

# The volume track bar's positions; 5 is 100 %.
VOLUME_POSITIONS = range(0, 11)
