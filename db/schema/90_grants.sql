-- Privileges: everything the programs do goes through KOVAL_USER, held by the database users.
-- Tables that decide what a user may do, and the interfaces' addresses and credentials, are
-- read only for them.

GRANT USAGE ON SCHEMA koval, koval_pec, koval_fin, koval_fis, koval_ven, koval_mat, koval_rh
    TO "KOVAL_USER";
-- Anybody may ask to enable a role (95_role_guard.sql), so a user without it gets its clear
-- refusal.
GRANT USAGE ON SCHEMA koval TO PUBLIC;

GRANT SELECT, INSERT, UPDATE, DELETE
    ON ALL TABLES IN SCHEMA koval, koval_pec, koval_fin, koval_fis, koval_ven, koval_mat, koval_rh
    TO "KOVAL_USER";
REVOKE INSERT, UPDATE, DELETE ON koval.permissao_usuario, koval_rh.funcionario,
    koval_mat.integracao_api, koval_mat.integracao_recurso FROM "KOVAL_USER";

GRANT USAGE, SELECT
    ON ALL SEQUENCES IN SCHEMA koval, koval_pec, koval_fin, koval_fis, koval_ven, koval_mat, koval_rh
    TO "KOVAL_USER";

GRANT EXECUTE
    ON ALL FUNCTIONS IN SCHEMA koval, koval_pec, koval_fin, koval_fis, koval_ven, koval_mat, koval_rh
    TO "KOVAL_USER";
GRANT EXECUTE ON FUNCTION public.sys_context(text, text) TO "KOVAL_USER";
