#!/usr/bin/python3
"""The farm's overhead on one machine: 8 files over two workers of one conversion each,
against quillon-cli --jobs 2 on the same files.

    bench/farm_overhead.py BUILD_DIR [--files 8] [--seconds 8] [--rounds 3]

BUILD_DIR is a build with the tests (farm_media makes the clips). The workers are started
before the clock runs, as a farm's workers wait for work; a private Redis server on the
loopback is the broker. Each round times both, in turn; the median round of each counts."""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.realpath(__file__))
PROFILE = 'MP4 - MPEG4 Video (*.mp4)'


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build')
    parser.add_argument('--files', type=int, default=8)
    parser.add_argument('--seconds', type=float, default=8.0)
    parser.add_argument('--rounds', type=int, default=3)
    options = parser.parse_args()
    build = os.path.realpath(options.build)
    os.environ.update(QUILLON_CLI=f'{build}/bin/quillon-cli', FARM_MEDIA=f'{build}/bin/farm_media',
                      FARM_COMMAND=os.path.join(HERE, '..', 'farm', 'quillon-farm'),
                      FARM_SCRATCH=f'{build}/bench-scratch', PYTHONDONTWRITEBYTECODE='1')
    sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'farm'))
    import farm_support as farm

    media = farm.scratch('farm_bench_media')
    files = [farm.make_clip(os.path.join(media, f'clip{number}.avi'), options.seconds, 640, 480)
             for number in range(options.files)]
    server = farm.RedisServer(farm.scratch('farm_bench_redis'))
    workers = farm.start_workers(server, ['one', 'two'], [farm.SCRATCH], farm.SCRATCH)
    try:
        cli_times, farm_times = [], []
        for round_number in range(options.rounds):
            out = farm.scratch(f'farm_bench_cli{round_number}')
            cli_times.append(_timed([farm.QUILLON_CLI, '--jobs', '2', '--profile', PROFILE, '-o', out, *files]))
            out = farm.scratch(f'farm_bench_farm{round_number}')
            farm_times.append(_timed([farm.FARM_COMMAND, 'submit', '--profile', PROFILE, '-o', out, *files],
                                     QUILLON_FARM_BROKER=server.url))
    finally:
        farm.stop_workers(workers)
        server.stop()
    cli_median, farm_median = statistics.median(cli_times), statistics.median(farm_times)
    print(f'{options.files} files of {options.seconds:g} s at 640x480, "{PROFILE}"')
    print('quillon-cli --jobs 2: ' + ', '.join(f'{seconds:.2f}' for seconds in cli_times) +
          f' s (median {cli_median:.2f})')
    print('farm, two workers:    ' + ', '.join(f'{seconds:.2f}' for seconds in farm_times) +
          f' s (median {farm_median:.2f})')
    print(f'overhead: {100 * (farm_median - cli_median) / cli_median:+.1f} %')


def _timed(arguments, **environment):
    started = time.monotonic()
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, **environment))
    return time.monotonic() - started


if __name__ == '__main__':
    main()
