-- Demo data (generated once, then kept by hand): users, configuration, purchase parameters and the NicePlanet interface.

UPDATE koval.config_koval
   SET codigo_pais_empresa = 55,
       utiliza_webservice_cep = 1,
       nomenclatura_insc_produtor = 'Registro Produtor',
       mascara_cnpj = '99.999.999/9999-99;1;_',
       mascara_cpf = '999.999.999-99;1;_',
       validar_cnpj_cpf = 1;

-- KOVAL may do everything; COMPRADOR changes but may not block; AUXILIAR may not delete nor
-- block; CONSULTA only reads (and has no employee row).
INSERT INTO koval.permissao_usuario (username, no_insert, no_update, no_delete) VALUES
('KOVAL', 0, 0, 0),
('COMPRADOR', 0, 0, 0),
('AUXILIAR', 0, 0, 1),
('CONSULTA', 1, 1, 1);

INSERT INTO koval_rh.funcionario (id_funcionario, nome, username, cargo, permite_bloquear_propriedade) VALUES
(1, 'ADMINISTRADOR DO SISTEMA KOVAL', 'KOVAL', 'Gerente de Compras de Gado', 1),
(2, 'CARLOS EDUARDO MENDES', 'COMPRADOR', 'Comprador de Gado', 0),
(3, 'JULIANA COSTA RAMOS', 'AUXILIAR', 'Auxiliar Administrativo', 0),
(4, 'MARCOS VINÍCIUS PRADO', NULL, 'Supervisor de Originação', 1);

-- The NicePlanet SMGEO interface of the demo is the fake server on the loopback, whose port
-- scripts/fake-services writes here at each start. The file uploads hang on a variant row
-- whose main row is SMGEO. Demo credentials only.
INSERT INTO koval_mat.integracao_api (id_integracao_api, id_integracao_api_principal, nome, url, usuario, senha, dominio) VALUES
(1, NULL, 'SMGEO', 'https://127.0.0.1:18443', 'integracao@koval.com.br', 'demo-smgeo', 'koval'),
(2, 1, 'SMGEO_ARQUIVOS', 'https://127.0.0.1:18443', 'integracao@koval.com.br', 'demo-smgeo', 'koval');

INSERT INTO koval_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, metodo) VALUES
(1, 1, 'autenticacao', '/api/v1/autenticacao', 'POST'),
(2, 1, 'pecuarista', '/api/v1/pecuarista/consulta', 'POST'),
(3, 1, 'propriedade', '/api/v1/propriedade/consulta', 'POST'),
(4, 1, 'vinculos', '/api/v1/vinculos', 'GET'),
(5, 1, 'solicitacao', '/api/v1/solicitacao', 'POST'),
(6, 1, 'solicitacao_consulta', '/api/v1/solicitacao', 'GET'),
(7, 1, 'monitoramento', '/api/v1/monitoramento', 'GET'),
(8, 1, 'pecuarista_novo', '/api/v1/pecuarista', 'POST'),
(9, 1, 'propriedade_nova', '/api/v1/propriedade', 'POST'),
(10, 1, 'vinculo_novo', '/api/v1/vinculo', 'POST'),
(11, 1, 'gta_nova', '/api/v1/gta', 'POST'),
(12, 1, 'nfe_nova', '/api/v1/nfe', 'POST'),
(13, 1, 'pecuarista_editar', '/api/v1/pecuarista', 'PUT'),
(14, 1, 'propriedade_editar', '/api/v1/propriedade', 'PUT'),
(15, 1, 'vinculo_editar', '/api/v1/vinculo', 'PUT'),
(16, 1, 'nfe_editar', '/api/v1/nfe', 'PUT'),
(17, 2, 'pecuarista_files_novo', '/api/v1/pecuarista/arquivo', 'POST'),
(18, 2, 'propriedade_files_novo', '/api/v1/propriedade/arquivo', 'POST'),
(19, 2, 'pecuarista_files_editar', '/api/v1/pecuarista/arquivo', 'PUT'),
(20, 2, 'propriedade_files_editar', '/api/v1/propriedade/arquivo', 'PUT');

INSERT INTO koval_pec.parametro_ordem_compra_gado (codigo_empresa, categoria_entrada_ct, unidade_compra, utiliza_liberacao_preco, valida_cadast_ambiental_rural, informar_comprador_oc, utiliza_integracao_niceplanet, niceplanet_codigo_unidade, validar_cota_metodo, niceplanet_id_api) VALUES
(1, 101, 'A', 1, 1, 1, 1, 'KOV-MAB', 'D', 1),
(2, 101, 'A', 1, 1, 1, 1, 'KOV-ROO', 'D', 1),
(3, 102, 'K', 0, 1, 0, 1, 'KOV-PPB', 'S', 1);
