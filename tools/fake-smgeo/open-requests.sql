-- The open monitoring requests of a KOVAL database as the fake platform's /__solicitacoes
-- takes them (one JSON list): every request with a platform id whose state is 0 (Em Aberto)
-- or 1 (Em Análise), an empty state counting as 0, with the platform ids of its property
-- (its own, or its purchase order's) and rancher.
select coalesce(json_agg(json_build_object(
           'id', m.id_solicitacao,
           'status_solicitacao', coalesce(m.situacao_solicitacao, 0)::text,
           'propriedade', coalesce(pr.codigo_fazenda_integracao, ''),
           'pecuarista', coalesce(p.id_integracao, ''),
           'data_solicitacao', to_char(m.data_solicitacao, 'YYYY-MM-DD HH24:MI:SS'))
           order by m.id_ordem_compra_monitoramento), '[]')
  from koval_pec.ordem_compra_monitoramento m
  left join koval_pec.ordem_compra_gado o on o.id_ordem_compra_gado = m.id_ordem_compra_gado
  left join koval_pec.propriedade_rural pr
         on pr.id_propriedade_rural = coalesce(o.id_propriedade_rural, m.id_propriedade_rural)
  left join koval_pec.pecuarista p on p.id_entidade = pr.id_entidade
 where m.id_solicitacao ~ '^[0-9]+$'
   and coalesce(m.situacao_solicitacao, 0) in (0, 1)
