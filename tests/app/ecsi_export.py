"""Shared by the export checks: the ECSI bootstrap example run headless with its results
exported, in a scratch directory."""
import os
import shutil
import subprocess


def export_ecsi_bootstrap(kestrova, example, work):
    """Runs the ECSI bootstrap of EXAMPLE with KESTROVA in WORK and exports its results;
    returns the folder of the exported files, or None after printing why the run failed."""
    for name in ("ecsi.gph", "mobi.raw"):
        shutil.copy(os.path.join(example, name), work)
    with open(os.path.join(work, "export.plm"), "w") as f:
        f.write("PREFERENCE SHOW_DIALOGS_STATUS FALSE\nFILE OPEN_GRAPH ecsi.gph mobi.raw\n"
                "EXECUTE BOOTSTRAP\nFILE EXPORT_RESULTS results\nFILE EXIT_NO_SAVE\n")
    env = dict(os.environ, KESTROVA_INI=os.path.join(work, "kestrova.ini"))
    run = subprocess.run([kestrova, "--headless", "-M", "export.plm"], cwd=work, env=env,
                         capture_output=True, text=True)
    if run.returncode != 0:
        print("kestrova exited %d: %s" % (run.returncode, run.stderr))
        return None
    return os.path.join(work, "results")
